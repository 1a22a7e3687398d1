/*
 * Registers the help file as Qt resources under one root, turns context numbers into page
 * addresses and shows the pages in a browser window. HelpFile reads the context map during Open
 * and answers later lookups from that copy. IsHelpUrl decides what may be shown, both in ShowPage
 * and in HelpBrowser for what a page itself loads. It looks pages up among the registered
 * resources, so a help file must be open before pages are shown.
 */
#include "shell/helpwindow.h"

#include "platform/screenmetrics.h"
#include "platform/screenplacement.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResource>
#include <QVBoxLayout>
#include <QWindow>

namespace zelt {

namespace {

const QString kHelpRoot = QStringLiteral("/zelthelp");

// A browser that loads nothing from outside the help file: no files, no
// network, no pages of another resource.
class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl& name) override
    {
        // Pages name their images and style sheets relative to themselves, so the name is resolved
        // against the current page before the test; an absolute address comes through unchanged.
        const QUrl url = source().resolved(name);
        if (!HelpFile::IsHelpUrl(url)) return {};
        return QTextBrowser::loadResource(type, url);
    }
};

} // namespace

QString PageOfContext(const QString& contextMap, int context)
{
    const QStringList lines = contextMap.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
        const QStringList fields = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() != 2) continue;
        bool ok = false;
        const int number = fields[0].toInt(&ok);
        // toInt gives 0 for text that is no number, so without ok a line such as "x page.html"
        // would match context 0. The first matching line wins.
        if (ok && number == context) return fields[1];
    }
    return {};
}

bool HelpFile::Open(const std::string& path)
{
    Close();
    const QString file = QString::fromStdString(path);
    if (!QResource::registerResource(file, kHelpRoot)) return false;
    // Set only once registration has succeeded, since a non-empty path_ is what tells Close that
    // there is something to unregister.
    path_ = file;
    QFile map(QLatin1Char(':') + kHelpRoot + QStringLiteral("/contexts.map"));
    // A file without a map still opens: the map's text stays empty and ContextUrl then gives the
    // table of contents for each number.
    if (map.open(QIODevice::ReadOnly)) contextMap_ = QString::fromUtf8(map.readAll());
    return true;
}

void HelpFile::Close()
{
    if (path_.isEmpty()) return;
    QResource::unregisterResource(path_, kHelpRoot);
    path_.clear();
    contextMap_.clear();
}

QUrl HelpFile::ContentsUrl() { return QUrl(QStringLiteral("qrc:") + kHelpRoot + QStringLiteral("/index.html")); }

QUrl HelpFile::ContextUrl(int context) const
{
    const QString page = context != 0 ? PageOfContext(contextMap_, context) : QString();
    if (page.isEmpty()) return ContentsUrl();
    const QUrl url(QStringLiteral("qrc:") + kHelpRoot + QLatin1Char('/') + page);
    // A map line may name a page that the help file lacks; this too ends at the table of contents.
    return IsHelpUrl(url) ? url : ContentsUrl();
}

bool HelpFile::IsHelpUrl(const QUrl& url)
{
    if (url.scheme() != QLatin1String("qrc") || !url.host().isEmpty()) return false;
    const QString path = url.path();
    // The prefix alone isn't enough: "/zelthelp/../other.html" begins with the root and yet leads
    // out of it. path() leaves out the fragment, so a link to a place in a page is judged by the
    // page.
    if (!path.startsWith(kHelpRoot + QLatin1Char('/')) || path.contains(QLatin1String("/../"))) return false;
    return QFile::exists(QLatin1Char(':') + path);
}

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("ZELT Help"));
    auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
    auto* back = new QPushButton(QStringLiteral("&Back"), this);
    auto* forward = new QPushButton(QStringLiteral("&Forward"), this);
    browser_ = new HelpBrowser(this);
    // With this off the browser doesn't load a clicked link itself but only emits anchorClicked,
    // which leaves the decision to FollowLink.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::FollowLink);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(contents, &QPushButton::clicked, this,
            [this] { ShowPage(HelpFile::ContentsUrl()); });
    // There is no history yet; the browser's signals switch these two buttons from here on.
    back->setEnabled(false);
    forward->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_);
    PlaceOver(owner);
}

void HelpWindow::PlaceOver(const QWidget* owner)
{
    constexpr QSize kOpeningSize(640, 480);
    const QWidget* ownerWindow = owner != nullptr ? owner->window() : nullptr;
    const QRect ownerFrame = ownerWindow != nullptr ? ownerWindow->frameGeometry() : QRect();
    const QRect area = AvailableScreenArea(ownerFrame);
    // This window's frame is not known before it is shown: the owner's, from
    // the same window manager, stands in for it.
    const QMargins frame = ownerWindow != nullptr && ownerWindow->windowHandle() != nullptr
                               ? ownerWindow->windowHandle()->frameMargins()
                               : QMargins();
    // Sizes are bounded with the frame included. With margins of 8 at the left, right and bottom
    // and 31 at the top, 640 x 480 becomes 656 x 519; an area 500 high cuts that to 500, which
    // leaves 461 for the contents.
    const QSize outer = kOpeningSize.grownBy(frame).boundedTo(area.size());
    resize(outer.shrunkBy(frame).expandedTo(minimumSizeHint()));
    QRect place(QPoint(0, 0), outer);
    place.moveCenter(ownerWindow != nullptr ? ownerFrame.center() : area.center());
    move(PositionWithin(place, area));
}

void HelpWindow::ShowPage(const QUrl& url)
{
    if (HelpFile::IsHelpUrl(url)) browser_->setSource(url, QTextDocument::HtmlResource);
}

void HelpWindow::ShowMessage(const QString& text)
{
    // Also disables Back and Forward, so neither leads away from the message to pages seen
    // earlier.
    browser_->clearHistory();
    browser_->setPlainText(text);
}

QUrl HelpWindow::CurrentPage() const { return browser_->source(); }

// Links to other pages and places of the help file are followed; any other
// link is ignored.
void HelpWindow::FollowLink(const QUrl& link)
{
    const QUrl url = browser_->source().resolved(link);
    // A link to a place in the page on show, such as "#top", only scrolls, without loading the
    // page again.
    if (url.hasFragment() && url.adjusted(QUrl::RemoveFragment) == browser_->source()) {
        browser_->scrollToAnchor(url.fragment());
        return;
    }
    ShowPage(url);
}

} // namespace zelt
