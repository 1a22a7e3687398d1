#include "fitwell/controlfitwell.h"

#include "fitwell/fitwellserver.h"
#include "platform/controlhost/variantvalue.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace zelt {

namespace {

constexpr int32_t kControlSizeTwips = 480;

int32_t WholeTwips(double twips)
{
    return static_cast<int32_t>(std::clamp(std::nearbyint(twips), 0.0, 2147483647.0));
}

} // namespace

ScreenTwips ScreenTwipsOf(const QWidget* widget)
{
    ScreenTwips result;
    const QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return result;
    if (screen->logicalDotsPerInchX() > 0) result.TwipsPerPixelX = 1440.0 / screen->logicalDotsPerInchX();
    if (screen->logicalDotsPerInchY() > 0) result.TwipsPerPixelY = 1440.0 / screen->logicalDotsPerInchY();
    result.Width = WholeTwips(screen->size().width() * result.TwipsPerPixelX);
    result.Height = WholeTwips(screen->size().height() * result.TwipsPerPixelY);
    return result;
}

controlFitwell::controlFitwell(QWidget* parent) : QWidget(parent), alive_(FitwellServer())
{
    setVisible(false); // no surface of its own at run time
    const ScreenTwips screen = ScreenTwipsOf(this);
    setFixedSize(TwipsToPixels(kControlSizeTwips, screen.TwipsPerPixelX),
                 TwipsToPixels(kControlSizeTwips, screen.TwipsPerPixelY));
}

controlFitwell::~controlFitwell()
{
    // Destroyed with its window, the limits go with the window; destroyed on
    // its own, it gives the window back its own limits.
    const bool windowGoing = parent() != nullptr && !parent()->children().contains(this);
    UnhookParent(!windowGoing);
}

void controlFitwell::Put(SizeProperty property, int32_t v)
{
    const ScreenTwips screen = ScreenTwipsOf(this);
    sizes_[property] = PutSizeRule(property, v, sizes_, screen.Width, screen.Height);
    site_.Notify(kSizePropertyNames[static_cast<size_t>(property)]);
    ApplyLimits();
}

void controlFitwell::InitProperties()
{
    sizes_ = FitwellSizes();
    HookParent();
}

void controlFitwell::ReadProperties(const PropertyBag& bag)
{
    // Loaded values are taken as they are: the put rules are for puts.
    const FitwellSizes defaults;
    for (size_t i = 0; i < kSizePropertyNames.size(); ++i) {
        int32_t value = 0;
        const QVariant stored = bag.Read(QLatin1String(kSizePropertyNames[i]), defaults.values[i]);
        if (VariantToInteger(stored, value)) sizes_.values[i] = value;
    }
    HookParent();
}

void controlFitwell::WriteProperties(PropertyBag& bag) const
{
    const FitwellSizes defaults;
    for (size_t i = 0; i < kSizePropertyNames.size(); ++i) {
        bag.Write(QLatin1String(kSizePropertyNames[i]), QVariant::fromValue<int>(sizes_.values[i]),
                  QVariant::fromValue<int>(defaults.values[i]));
    }
}

void controlFitwell::HookParent()
{
    if (hooked_ != nullptr || parentWidget() == nullptr) return; // hooked once; no parent, no hook
    hooked_ = parentWidget();
    hooked_->installEventFilter(this);
    if (hooked_->isVisible()) ResolveLimitedWindow();
}

void controlFitwell::UnhookParent(bool restoreLimits)
{
    if (hooked_ == nullptr) return;
    hooked_->removeEventFilter(this);
    if (host_ != nullptr && host_ != hooked_) host_->removeEventFilter(this);
    hooked_ = nullptr;
    if (host_ != nullptr && restoreLimits) {
        host_->setMinimumSize(hostMinimum_);
        host_->setMaximumSize(hostMaximum_);
    }
    host_ = nullptr;
}

bool controlFitwell::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == hooked_ || (watched == host_ && host_ != nullptr)) HandleParentMessage(event);
    return false; // every event goes on to the window as before
}

void controlFitwell::HandleParentMessage(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (host_ == nullptr) ResolveLimitedWindow();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // A top-level window's frame is known once the window system shows
        // it; a maximized subwindow is fitted to its area again on every
        // change of the area.
        if (host_ != nullptr && FrameExtra() != appliedFrame_) ApplyLimits();
        ApplyMaximized();
        break;
    case QEvent::WindowStateChange:
        // The window is placed for its new state after this event.
        QTimer::singleShot(0, this, [this] { ApplyMaximized(); });
        break;
    default:
        break;
    }
}

void controlFitwell::ResolveLimitedWindow()
{
    for (QWidget* w = hooked_; w != nullptr; w = w->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(w) != nullptr || w->isWindow()) {
            host_ = w;
            break;
        }
    }
    if (host_ == nullptr) return;
    if (host_ != hooked_) host_->installEventFilter(this);
    hostMinimum_ = host_->minimumSize();
    hostMaximum_ = host_->maximumSize();
    ApplyLimits();
}

QSize controlFitwell::FrameExtra() const
{
    if (host_ == nullptr || !host_->isWindow()) return QSize(0, 0);
    const QSize extra = host_->frameGeometry().size() - host_->size();
    return extra.expandedTo(QSize(0, 0));
}

void controlFitwell::ApplyLimits()
{
    if (host_ == nullptr) return;
    // The window's own values stand for the system's. The query is of the
    // whole window; a top-level window's own limits are of its client area.
    const QSize frame = FrameExtra();
    appliedFrame_ = frame;
    const auto outer = [](int client, int extra) {
        return client >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : std::min(client + extra, QWIDGETSIZE_MAX);
    };
    const auto inner = [](int32_t whole, int extra) {
        return whole >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : std::clamp(whole - extra, 0, QWIDGETSIZE_MAX);
    };
    MinMaxInfo info;
    info.ptMinTrackSize = {outer(hostMinimum_.width(), frame.width()), outer(hostMinimum_.height(), frame.height())};
    info.ptMaxTrackSize = {outer(hostMaximum_.width(), frame.width()), outer(hostMaximum_.height(), frame.height())};
    const ScreenTwips screen = ScreenTwipsOf(host_);
    ApplySizeLimits(sizes_, screen.TwipsPerPixelX, screen.TwipsPerPixelY, info);
    const QSize minimum(inner(info.ptMinTrackSize.x, frame.width()), inner(info.ptMinTrackSize.y, frame.height()));
    const QSize maximum(std::max(inner(info.ptMaxTrackSize.x, frame.width()), minimum.width()),
                        std::max(inner(info.ptMaxTrackSize.y, frame.height()), minimum.height()));
    host_->setMinimumSize(minimum);
    host_->setMaximumSize(maximum);
    ApplyMaximized();
}

void controlFitwell::ApplyMaximized()
{
    // The place the area gave the maximized subwindow stands for the
    // system's; each maximized size above 0 replaces its part of it.
    if (host_ == nullptr || host_->isWindow() || !host_->isMaximized() || host_->isMinimized()) return;
    const QRect given = host_->geometry();
    MinMaxInfo info;
    info.ptMaxSize = {given.width(), given.height()};
    info.ptMaxPosition = {given.x(), given.y()};
    const ScreenTwips screen = ScreenTwipsOf(host_);
    ApplySizeLimits(sizes_, screen.TwipsPerPixelX, screen.TwipsPerPixelY, info);
    const QRect wanted(info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxSize.x, info.ptMaxSize.y);
    if (wanted != given) host_->setGeometry(wanted);
}

} // namespace zelt
