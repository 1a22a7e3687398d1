// The Fitwell control: an invisible control that keeps the window it sits on
// within a minimum and maximum size. In place of subclassing the window it
// watches the window through an event filter; when the window is first shown
// it finds the window that the user sizes (the MDI subwindow of a child form,
// else the top-level window) and gives it the limits as its minimum and
// maximum size, again on every property put.
//
// The limits are of the whole window: a subwindow's frame is part of the
// subwindow, and a top-level window's client area is held to the limits less
// its frame. A maximized subwindow takes the maximized size and position
// (within the MDI area) in place of the area's. A top-level window is
// maximized by the window manager, which has no request for another size or
// place: there the four maximized sizes are kept and not applied.
//
// The eight sizes are in twips; 0 leaves the window's own value.
#pragma once

#include "fitwell/fitwellexport.h"
#include "fitwell/fitwellsizes.h"
#include "platform/controlhost/classregistry.h"
#include "platform/controlhost/controlsite.h"
#include "platform/controlhost/propertybag.h"

#include <QPointer>
#include <QWidget>

namespace zelt {

// The screen's size in whole twips (halves to even) and its twips per pixel.
struct ScreenTwips {
    int32_t Width = 0;
    int32_t Height = 0;
    double TwipsPerPixelX = 15;
    double TwipsPerPixelY = 15;
};

FITWELL_EXPORT ScreenTwips ScreenTwipsOf(const QWidget* widget);

class FITWELL_EXPORT controlFitwell : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int MaximizedWidth READ MaximizedWidth WRITE SetMaximizedWidth)
    Q_PROPERTY(int MaximizedHeight READ MaximizedHeight WRITE SetMaximizedHeight)
    Q_PROPERTY(int MaximizedLeft READ MaximizedLeft WRITE SetMaximizedLeft)
    Q_PROPERTY(int MaximizedTop READ MaximizedTop WRITE SetMaximizedTop)
    Q_PROPERTY(int MinTrackWidth READ MinTrackWidth WRITE SetMinTrackWidth)
    Q_PROPERTY(int MinTrackHeight READ MinTrackHeight WRITE SetMinTrackHeight)
    Q_PROPERTY(int MaxTrackWidth READ MaxTrackWidth WRITE SetMaxTrackWidth)
    Q_PROPERTY(int MaxTrackHeight READ MaxTrackHeight WRITE SetMaxTrackHeight)

public:
    explicit controlFitwell(QWidget* parent = nullptr);
    ~controlFitwell() override;

    int MaximizedWidth() const { return sizes_[SizeProperty::MaximizedWidth]; }
    void SetMaximizedWidth(int v) { Put(SizeProperty::MaximizedWidth, v); }
    int MaximizedHeight() const { return sizes_[SizeProperty::MaximizedHeight]; }
    void SetMaximizedHeight(int v) { Put(SizeProperty::MaximizedHeight, v); }
    int MaximizedLeft() const { return sizes_[SizeProperty::MaximizedLeft]; }
    void SetMaximizedLeft(int v) { Put(SizeProperty::MaximizedLeft, v); }
    int MaximizedTop() const { return sizes_[SizeProperty::MaximizedTop]; }
    void SetMaximizedTop(int v) { Put(SizeProperty::MaximizedTop, v); }
    int MinTrackWidth() const { return sizes_[SizeProperty::MinTrackWidth]; }
    void SetMinTrackWidth(int v) { Put(SizeProperty::MinTrackWidth, v); }
    int MinTrackHeight() const { return sizes_[SizeProperty::MinTrackHeight]; }
    void SetMinTrackHeight(int v) { Put(SizeProperty::MinTrackHeight, v); }
    int MaxTrackWidth() const { return sizes_[SizeProperty::MaxTrackWidth]; }
    void SetMaxTrackWidth(int v) { Put(SizeProperty::MaxTrackWidth, v); }
    int MaxTrackHeight() const { return sizes_[SizeProperty::MaxTrackHeight]; }
    void SetMaxTrackHeight(int v) { Put(SizeProperty::MaxTrackHeight, v); }

    // The container's side.
    void SetSite(ControlSite* site) { site_.SetSite(site); }
    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    const FitwellSizes& Sizes() const { return sizes_; }
    // The window the limits apply to, once found.
    QWidget* LimitedWindow() const { return host_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Put(SizeProperty property, int32_t v);
    void HookParent();
    void UnhookParent(bool restoreLimits);
    void HandleParentMessage(QEvent* event);
    void ResolveLimitedWindow();
    void ApplyLimits();
    void ApplyMaximized();
    // The width and height of a top-level window's frame around its client area.
    QSize FrameExtra() const;

    LiveObjectToken alive_;
    SiteLink site_;
    FitwellSizes sizes_;
    QPointer<QWidget> hooked_; // the form the control sits on, while hooked
    QPointer<QWidget> host_;   // the window that is sized
    QSize hostMinimum_;        // the window's own limits, the "system values"
    QSize hostMaximum_;
    QSize appliedFrame_{0, 0}; // FrameExtra() when the limits were last applied
};

} // namespace zelt
