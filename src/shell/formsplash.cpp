/*
 * Builds the splash form once, fills its labels and centres it on load, and ends it through Unload
 * from three sources: the timer's tick, a mouse press or a plain key press.
 */
#include "shell/formsplash.h"

#include "programversion.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace zelt {

formSplash::formSplash() : ChildForm(false)
{
    InitArtwork();
    SetCaption(QStringLiteral("Splash Screen"));
    setFixedSize(545, 361); // 8175 x 5415 twips at 15 twips per pixel
    // The texts from 3990, 1575 twips, 4110 twips wide.
    static_cast<VersionLabels&>(*this) =
        AddVersionLabels(this, QStringLiteral(":/artwork/splash.png"), QRect(266, 100, 274, 240), 13.5, 12, 9.75);
    timerSplash.SetOnTimer([this] { Unload(); });
}

void formSplash::Form_Load()
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    FillVersionLabels(*this, ProgramVersion);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place = rect();
        // The constructor's fixed size makes rect() 545 x 361 already, so the centring is right
        // before the window shows.
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
    timerSplash.SetEnabled(true);
    loaded = true;
}

void formSplash::Form_Unload(bool& /*cancel*/)
{
    timerSplash.SetEnabled(false);
    loaded = false;
}

void formSplash::mousePressEvent(QMouseEvent* /*event*/) { Unload(); }

void formSplash::keyPressEvent(QKeyEvent* event)
{
    if ((event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0) return;
    switch (event->key()) {
    // Modifier keys are tested by key as well, so that the result doesn't depend on modifiers()
    // counting the key just going down.
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
        return;
    default:
        Unload();
    }
}

} // namespace zelt
