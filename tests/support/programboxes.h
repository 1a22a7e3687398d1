// The program's own boxes on the offscreen platform: for its lifetime the Qt
// message service and the program's poster are installed, as main() installs
// them, and every message box and input box is recorded as it comes on screen
// and answered, from the box's own event loop, as scripted.
#pragma once

#include "core/messageservice.h"
#include "platform/qtmessageservice.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <map>
#include <functional>
#include <string>
#include <vector>

namespace zelt::test {

class ProgramBoxes : public QObject {
public:
    ProgramBoxes() : previous_(&CurrentMessageService())
    {
        SetMessageService(&service_);
        SetMessagePoster(PostToEventLoop);
        qApp->installEventFilter(this);
        QObject::connect(&answerer_, &QTimer::timeout, this, [this] { AnswerTopBox(); });
        answerer_.start(5);
    }
    ~ProgramBoxes() override
    {
        answerer_.stop();
        qApp->removeEventFilter(this);
        SetMessagePoster({});
        SetMessageService(previous_);
    }
    ProgramBoxes(const ProgramBoxes&) = delete;
    ProgramBoxes& operator=(const ProgramBoxes&) = delete;

    // Runs the event loop until `done` holds, or 10 s have passed.
    static bool RunUntil(const std::function<bool()>& done, int limitMs = 10000)
    {
        const QDeadlineTimer limit(limitMs);
        while (!done() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }
    // Lets the event loop show every box waiting and have each answered:
    // true once no box has been on screen for a few rounds of it.
    bool Settle()
    {
        int quietRounds = 0;
        return RunUntil([&] {
            Forget();
            quietRounds = open_.empty() ? quietRounds + 1 : 0;
            return quietRounds >= 5;
        });
    }

    // The texts of the boxes (an input box's prompt) in the order they came on
    // screen.
    std::vector<std::string> shown;
    // The most boxes on screen at once.
    int mostAtOnce = 0;
    // The answer to the box of a text: a button's text ("OK", "Yes", "No",
    // "Cancel", ...) for a message box, the text to enter for an input box
    // ("" cancels it). A box with nothing scripted gets its default button,
    // an input box a cancel.
    std::map<std::string, std::string> answerTo;
    // Runs while a box is on screen, before it is answered: a test may run
    // the event loop here, as the technician looking at the box lets it run.
    std::function<void(const std::string&)> whileShown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) Seen(box, box->text());
            if (auto* box = qobject_cast<QInputDialog*>(watched)) Seen(box, box->labelText());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Seen(QDialog* box, const QString& text)
    {
        if (std::find(open_.begin(), open_.end(), box) != open_.end()) return;
        Forget();
        open_.push_back(box);
        shown.push_back(text.toStdString());
        mostAtOnce = std::max(mostAtOnce, static_cast<int>(open_.size()));
    }
    // Drops the boxes no longer on screen.
    void Forget()
    {
        std::erase_if(open_, [](const QPointer<QDialog>& box) { return box.isNull() || !box->isVisible(); });
    }
    void AnswerTopBox()
    {
        Forget();
        if (open_.empty() || answering_) return;
        QPointer<QDialog> box = open_.back();
        if (QApplication::activeModalWidget() != box) return;
        answering_ = true;
        const std::string text = shown.back();
        if (std::function<void(const std::string&)> hook = whileShown) hook(text);
        answering_ = false;
        if (box.isNull() || !box->isVisible()) return;
        const auto script = answerTo.find(text);
        const bool scripted = script != answerTo.end();
        const std::string answer = scripted ? script->second : std::string();
        if (auto* message = qobject_cast<QMessageBox*>(box.data())) {
            QAbstractButton* chosen = message->defaultButton();
            if (scripted) {
                for (QAbstractButton* button : message->buttons())
                    if (button->text().remove(QLatin1Char('&')).toStdString() == answer) chosen = button;
            }
            if (chosen == nullptr && !message->buttons().isEmpty()) chosen = message->buttons().front();
            if (chosen != nullptr) chosen->click();
        } else if (auto* input = qobject_cast<QInputDialog*>(box.data())) {
            if (answer.empty()) {
                input->reject();
            } else {
                input->setTextValue(QString::fromStdString(answer));
                input->accept();
            }
        }
    }

    QtMessageService service_;
    MessageService* previous_;
    QTimer answerer_;
    std::vector<QPointer<QDialog>> open_;
    bool answering_ = false;
};

} // namespace zelt::test
