#include "fitwell/controlfitwell.h"

#include "fitwell/fitwellserver.h"
#include "platform/controlhost/variantvalue.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>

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
    hooked_ = nullptr;
    if (host_ != nullptr && restoreLimits) {
        host_->setMinimumSize(hostMinimum_);
        host_->setMaximumSize(hostMaximum_);
    }
    host_ = nullptr;
}

bool controlFitwell::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == hooked_) HandleParentMessage(event);
    return false; // every event goes on to the window as before
}

void controlFitwell::HandleParentMessage(QEvent* event)
{
    if (event->type() == QEvent::Show && host_ == nullptr) ResolveLimitedWindow();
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
    hostMinimum_ = host_->minimumSize();
    hostMaximum_ = host_->maximumSize();
    ApplyLimits();
}

void controlFitwell::ApplyLimits()
{
    if (host_ == nullptr) return;
    // The window's own values stand for the system's; the maximized size and
    // position have no counterpart for a Qt window and are left to the window system.
    MinMaxInfo info;
    info.ptMinTrackSize = {hostMinimum_.width(), hostMinimum_.height()};
    info.ptMaxTrackSize = {hostMaximum_.width(), hostMaximum_.height()};
    const ScreenTwips screen = ScreenTwipsOf(host_);
    ApplySizeLimits(sizes_, screen.TwipsPerPixelX, screen.TwipsPerPixelY, info);
    const QSize minimum(std::clamp(info.ptMinTrackSize.x, 0, QWIDGETSIZE_MAX),
                        std::clamp(info.ptMinTrackSize.y, 0, QWIDGETSIZE_MAX));
    const QSize maximum(std::clamp(info.ptMaxTrackSize.x, minimum.width(), QWIDGETSIZE_MAX),
                        std::clamp(info.ptMaxTrackSize.y, minimum.height(), QWIDGETSIZE_MAX));
    host_->setMinimumSize(minimum);
    host_->setMaximumSize(maximum);
}

} // namespace zelt
