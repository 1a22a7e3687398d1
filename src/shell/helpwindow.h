// The program's help: the help file (a resource file of HTML pages with a
// table of contents, "index.html", and a map from help context numbers to
// pages, "contexts.map") and the window that shows its pages. The window runs
// no scripts and follows only links to pages of the help file itself.
#pragma once

#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include <map>
#include <string>

namespace zelt {

// The page of a context number in a context map's text: lines of a number
// and a page name ("810 menu-file.html"); "" for a number the map lacks.
// Blank lines and lines starting with "#" are skipped.
QString PageOfContext(const QString& contextMap, int context);

// The help file opened as resources under one root.
class HelpFile {
public:
    ~HelpFile() { Close(); }

    // Opens the file (closing one opened before); false when it cannot be read.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return !path_.isEmpty(); }

    // The address of the table of contents, and of the page of a context
    // number (the table of contents for a number the map lacks).
    static QUrl ContentsUrl();
    QUrl ContextUrl(int context) const;
    // True for an address of a page inside the help file.
    static bool IsHelpUrl(const QUrl& url);

private:
    QString path_;
    QString contextMap_;
};

// The help window: a browser of the help file's pages with Contents, Back and
// Forward buttons. It closes with its owner and is destroyed when closed.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* owner);

    // Shows a page of the help file (or the text of a message).
    void ShowPage(const QUrl& url);
    void ShowMessage(const QString& text);
    QUrl CurrentPage() const;
    QTextBrowser* Browser() const { return browser_; }

private:
    // At its opening size (smaller on a smaller screen), centred over the
    // owner's window, wholly inside the available area of the owner's screen.
    void PlaceOver(const QWidget* owner);
    void FollowLink(const QUrl& link);

    QTextBrowser* browser_ = nullptr;
};

} // namespace zelt
