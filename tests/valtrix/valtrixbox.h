// A fixture for the Valtrix control tests: a box as a designer places it,
// under a chosen system locale, and keys sent the way the keyboard sends them.
#pragma once

#include "support/recordingsite.h"
#include "support/widgetapp.h"
#include "valtrix/localsettings.h"
#include "valtrix/valtrix.h"

#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <memory>
#include <string>
#include <vector>

namespace zelt {

inline std::string FullStopLocale(int infoType)
{
    return infoType == 14 ? "." : "-";
}

inline std::string CommaLocale(int infoType)
{
    return infoType == 14 ? "," : "-";
}

class ValtrixBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::WidgetApplication();
        UseSystemLocale(FullStopLocale);
    }

    // The system locale the library reads, read at once (as any box's load does).
    static void UseSystemLocale(LocaleInfoReader reader)
    {
        SetSystemLocaleReader(reader);
        Valtrix().InitProperties();
    }
    void TearDown() override { SetSystemLocaleReader(nullptr); }

    // A new box of the kind, with the site attached, its events recorded.
    std::unique_ptr<Valtrix> NewBox(int kind, QWidget* parent = nullptr)
    {
        auto box = std::make_unique<Valtrix>(parent);
        box->InitProperties();
        box->SetNumType(kind);
        box->SetSite(&site);
        QObject::connect(box.get(), &Valtrix::Change, [this] { ++changes; });
        QObject::connect(box.get(), &Valtrix::KeyPress, [this](short& ascii) { keyPresses.push_back(ascii); });
        QObject::connect(box.get(), &Valtrix::KeyDown, [this](short& code, short& shift) {
            keyDowns.push_back({code, shift});
        });
        return box;
    }

    static void Press(Valtrix& box, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(box.TextEntry(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(box.TextEntry(), &release);
    }

    // Types the characters one by one.
    static void Type(Valtrix& box, const QString& text)
    {
        for (QChar c : text) {
            const int key = c.isLetter() ? c.toUpper().unicode() : c.unicode();
            Press(box, key, Qt::NoModifier, QString(c));
        }
    }

    static void Focus(Valtrix& box, QEvent::Type type)
    {
        QFocusEvent event(type, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box.TextEntry(), &event);
    }

    static QString Shown(const Valtrix& box) { return box.TextEntry()->text(); }
    static bool AllSelected(const Valtrix& box)
    {
        return box.TextEntry()->selectedText() == box.TextEntry()->text() && !box.TextEntry()->text().isEmpty();
    }

    test::RecordingSite site;
    int changes = 0;
    std::vector<short> keyPresses;
    std::vector<std::pair<short, short>> keyDowns;
};

} // namespace zelt
