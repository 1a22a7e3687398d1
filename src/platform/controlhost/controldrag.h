// Dragging a box's value onto another box, as the windows do with their
// number boxes: the source's Text travels in the drag, and the box it is
// dropped on takes it in and the focus. Only drags started here are accepted.
#pragma once

#include "platform/controlhost/propertyaccess.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <functional>

namespace zelt {

inline constexpr char kBoxDragFormat[] = "application/x-zelt-box-text";

// What a drag of the box carries: its Text, read by name (a plain line's
// text where the control has no Text).
inline QMimeData* BoxDragData(const QObject* source)
{
    QVariant text;
    if (!GetPropertyByName(source, "Text", text)) GetPropertyByName(source, "text", text);
    auto* data = new QMimeData;
    data->setData(kBoxDragFormat, text.toString().toUtf8());
    return data;
}

// Runs the drag (modal, as drags are) and returns the action the target took.
inline Qt::DropAction StartBoxDrag(QWidget* source)
{
    auto* drag = new QDrag(source);
    drag->setMimeData(BoxDragData(source));
    return drag->exec(Qt::CopyAction);
}

// Makes a widget a drop target for dragged boxes.
class BoxDropTarget : public QObject {
public:
    using Handler = std::function<void(QWidget* target, const QString& text)>;

    // Copies the text in by name and gives the target the focus.
    static void TakeText(QWidget* target, const QString& text)
    {
        if (!SetPropertyByName(target, "Text", text)) SetPropertyByName(target, "text", text);
        target->setFocus(Qt::OtherFocusReason);
    }

    static void Install(QWidget* target, Handler handler = TakeText)
    {
        target->setAcceptDrops(true);
        target->installEventFilter(new BoxDropTarget(target, std::move(handler)));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* e = static_cast<QDropEvent*>(event);
            if (!e->mimeData()->hasFormat(kBoxDragFormat)) return false;
            e->setDropAction(Qt::CopyAction);
            e->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            if (!e->mimeData()->hasFormat(kBoxDragFormat)) return false;
            e->setDropAction(Qt::CopyAction);
            e->accept();
            handler_(static_cast<QWidget*>(watched), QString::fromUtf8(e->mimeData()->data(kBoxDragFormat)));
            return true;
        }
        default:
            return false;
        }
    }

private:
    BoxDropTarget(QWidget* target, Handler handler) : QObject(target), handler_(std::move(handler)) {}
    Handler handler_;
};

} // namespace zelt
