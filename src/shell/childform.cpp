#include "shell/childform.h"

#include "core/messageservice.h"
#include "core/settingsfile.h"
#include "platform/screenmetrics.h"
#include "platform/screenplacement.h"
#include "shell/mdimain.h"
#include "shell/programicon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLayout>
#include <QMetaMethod>

#include <cmath>
#include <limits>

namespace zelt {

namespace {

int32_t WholeTwips(double twips)
{
    const double whole = std::nearbyint(twips);
    if (!std::isfinite(whole)) return 0;
    if (whole > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (whole < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(whole);
}

// Moves an MDI child's frame the least distance that puts all of it inside
// the main window's client area (its top left corner, when it is larger).
void KeepInsideArea(QMdiSubWindow* frame)
{
    if (frame == nullptr) return;
    if (QMdiArea* area = frame->mdiArea()) frame->move(PositionWithin(frame->geometry(), area->viewport()->rect()));
}

void ReadWholeTwips(const std::string& file, const std::string& section, const char* key, int32_t& field)
{
    ConvertToInt32(GetIniValue(file, section, key, IniValue(field)), field);
}

} // namespace

ChildForm::ChildForm(bool mdiChild) : mdiChild_(mdiChild) {}

QMdiSubWindow* ChildForm::TakeFrame()
{
    QMdiSubWindow* frame = subWindow_.data();
    subWindow_.clear();
    return frame;
}

ChildForm::~ChildForm()
{
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(&keyPreview_);
    if (QMdiSubWindow* frame = subWindow_.data()) {
        frame->setWidget(nullptr); // gives this window back before its frame goes
        delete frame;
    }
}

// --- settings ---

void ChildForm::RestoreFormParameters(const std::string& Filename, const std::string& sectionName)
{
    RestorePlacement(Filename, sectionName);
}

void ChildForm::SaveFormParameters(const std::string& Filename, const std::string& sectionName)
{
    if (!wasOpened) return;
    IniWriter writer(Filename);
    WritePlacement(writer, sectionName);
    writer.Commit();
}

void ChildForm::RestorePlacement(const std::string& Filename, const std::string& sectionName)
{
    constexpr const char* kMissing = "\x01";
    placementKnown_ = placementKnown_ || GetIniValue(Filename, sectionName, "Left", kMissing) != kMissing ||
                      GetIniValue(Filename, sectionName, "Top", kMissing) != kMissing;
    ReadWholeTwips(Filename, sectionName, "Left", formLeft);
    ReadWholeTwips(Filename, sectionName, "Top", formTop);
    if (!remembersSize_) return;
    ReadWholeTwips(Filename, sectionName, "Width", formWidth);
    ReadWholeTwips(Filename, sectionName, "Height", formHeight);
}

void ChildForm::WritePlacement(IniWriter& writer, const std::string& sectionName) const
{
    writer.Write(sectionName, "Left", formLeft);
    writer.Write(sectionName, "Top", formTop);
    if (!remembersSize_) return;
    writer.Write(sectionName, "Width", formWidth);
    writer.Write(sectionName, "Height", formHeight);
}

void ChildForm::ApplyRememberedPlacement()
{
    // A child window with no place of its own yet cascades from the top left
    // of the main window's area instead of stacking on one spot.
    if (!placementKnown_ && mdiChild_ && MainWindow() != nullptr) {
        Cascade();
        return;
    }
    if (remembersSize_ && formWidth > 0 && formHeight > 0)
        Move(formLeft, formTop, formWidth, formHeight);
    else
        Move(formLeft, formTop);
    // A remembered place may lie outside the main window's client area as it
    // is now: all of the window inside it.
    KeepInsideArea(subWindow_.data());
}

void ChildForm::RecordPlacement()
{
    if (IsMinimized()) return;
    placementKnown_ = true;
    const auto fits = [this](int32_t twips) {
        return !positionIn16Bits_ ||
               (twips >= std::numeric_limits<int16_t>::min() && twips <= std::numeric_limits<int16_t>::max());
    };
    if (const int32_t left = WholeTwips(Left()); fits(left)) formLeft = left;
    if (const int32_t top = WholeTwips(Top()); fits(top)) formTop = top;
    if (!remembersSize_) return;
    formWidth = WholeTwips(Width());
    formHeight = WholeTwips(Height());
}

// --- load and unload ---

void ChildForm::Form_Load()
{
    ApplyRememberedPlacement();
    loaded = true;
    MarkOpened();
}

void ChildForm::Form_QueryUnload(bool& /*cancel*/, UnloadMode /*mode*/) {}

void ChildForm::Form_Unload(bool& /*cancel*/)
{
    RecordPlacement();
    loaded = false;
}

void ChildForm::EnsureFrame()
{
    MDIMain* main = MainWindow();
    if (main == nullptr) return; // without a main window: a window of its own
    if (!mdiChild_) {
        if (parentWidget() == nullptr) setParent(main, Qt::Dialog);
        return;
    }
    if (!subWindow_.isNull()) return;
    auto* frame = new QMdiSubWindow;
    frame->setWidget(this);
    frame->setWindowIcon(ProgramIcon());
    main->mdiArea->addSubWindow(frame);
    frame->hide(); // shown by Show only
    subWindow_ = frame;
}

void ChildForm::ShowFrame()
{
    QWidget::show(); // inside its frame, or the window itself
    if (QMdiSubWindow* frame = subWindow_.data()) frame->show();
    FitToContents();
}

void ChildForm::FitToContents()
{
    QWidget* frame = Frame();
    if (frame == nullptr) return;
    if (QLayout* own = layout()) own->activate();
    const QSize least = frame->minimumSizeHint();
    if (!least.isValid()) return;
    frame->setMinimumSize(least);
    if (frame->width() >= least.width() && frame->height() >= least.height()) return;
    frame->resize(frame->size().expandedTo(least));
    // Grown, it stays inside the main window's area where it fits there.
    KeepInsideArea(subWindow_.data());
}

QSize ChildForm::OpeningSize()
{
    if (QMdiSubWindow* frame = subWindow_.data(); frame != nullptr && formLoaded_) return frame->size();
    if (QLayout* own = layout()) own->activate();
    const QSize least = minimumSizeHint().expandedTo(minimumSize());
    if (!mdiChild_) return least;
    // What a child window's frame adds around its window: its title bar and
    // borders, measured on an empty frame.
    static const QSize decoration = [] {
        const QSize inner(200, 100);
        QWidget area; // a frame without a parent has no title bar
        auto* frame = new QMdiSubWindow(&area);
        auto* window = new QWidget;
        window->setMinimumSize(inner);
        frame->setWidget(window);
        return frame->minimumSizeHint() - inner;
    }();
    return least + decoration;
}

void ChildForm::Cascade()
{
    EnsureFrame();
    MDIMain* main = MainWindow();
    if (main == nullptr || subWindow_.isNull()) return;
    subWindow_->move(main->NextCascadePosition());
}

bool ChildForm::Load()
{
    if (formLoaded_) return true;
    EnsureFrame();
    formLoaded_ = true;
    ++opening_;
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(&keyPreview_);
    Form_Load();
    return formLoaded_; // false when it unloaded itself while loading
}

// The boxes the opening asks for (a port that cannot take its settings, say)
// wait until the window is shown, laid out and painted: none is drawn over a
// half-built window.
void ChildForm::Show()
{
    const bool opening = !formLoaded_;
    MessageHold hold;
    if (!Load()) return;
    // A file the window read and refused is named once the program runs
    // (the start-up's files are named together when the main window opens).
    if (MainWindow() != nullptr && MainWindow()->isVisible()) TellRefusedFiles();
    // Showing the frame may activate it in the main window's area already;
    // a window that activation opens stays in front of this one, which is
    // then not brought back over it (nor activated a second time).
    MDIMain* main = subWindow_.isNull() ? nullptr : MainWindow();
    if (main != nullptr) main->KeepInFront(*this);
    ShowFrame();
    // A window opening at a cascade place opens inside the area where it fits.
    if (opening) KeepInsideArea(subWindow_.data());
    PaintNow();
    if (main == nullptr || main->KeepsInFront(*this))
        BringToFront();
    else
        main->ApplyFrontRequest();
}

void ChildForm::PaintNow()
{
    QWidget* frame = Frame();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (frame->isVisible()) frame->repaint();
}

void ChildForm::ShowModal()
{
    if (mdiChild_ && MainWindow() != nullptr) {
        // A child of the main window is never modal.
        Show();
        return;
    }
    if (!Load()) return;
    if (isVisible()) hide();
    setWindowModality(Qt::ApplicationModal);
    modal_ = true;
    QEventLoop loop;
    connect(this, &ChildForm::FormUnloaded, &loop, &QEventLoop::quit);
    {
        MessageHold hold;
        ShowFrame();
        PaintNow();
        BringToFront();
    }
    if (formLoaded_) loop.exec();
    modal_ = false;
    setWindowModality(Qt::NonModal);
}

void ChildForm::Open()
{
    if (loaded)
        BringToFront();
    else
        Show();
}

void ChildForm::BringToFront()
{
    if (!formLoaded_) return;
    if (QMdiSubWindow* frame = subWindow_.data()) {
        frame->raise();
        // The area's activation runs the hooks (MDIMain::NoteActivated). A
        // frame the area still holds as current from before its window was
        // unloaded raises no activation: the hooks are run here then (once:
        // NoteActivated ignores a window that is active already).
        if (MDIMain* main = MainWindow()) {
            // Before the activation: a window the activation opens is the one
            // kept in front.
            main->KeepInFront(*this);
            main->mdiArea->setActiveSubWindow(frame);
            if (main->mdiArea->activeSubWindow() == frame) main->NoteActivated(*this);
            if (!main->KeepsInFront(*this)) main->ApplyFrontRequest();
        }
        return;
    }
    raise();
    activateWindow();
}

bool ChildForm::Unload(UnloadMode mode)
{
    if (!formLoaded_) return true;
    if (unloading_) return false;
    unloading_ = true;
    bool cancel = false;
    Form_QueryUnload(cancel, mode);
    if (!cancel) Form_Unload(cancel);
    if (cancel) {
        unloading_ = false;
        return false;
    }
    formLoaded_ = false;
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(&keyPreview_);
    if (QMdiSubWindow* frame = subWindow_.data())
        frame->hide();
    else
        hide();
    unloading_ = false;
    MDIMain* main = MainWindow();
    if (main != nullptr) main->NoteUnloaded(*this);
    emit FormUnloaded();
    // The child that was active before this one takes over, once those who
    // waited for this window's end have heard of it; not while the program
    // closes its windows.
    if (main != nullptr && mdiChild_ && (mode == UnloadMode::Code || mode == UnloadMode::ControlMenu))
        main->ActivatePreviousChild();
    return true;
}

void ChildForm::closeEvent(QCloseEvent* event)
{
    if (unloading_) {
        event->accept();
        return;
    }
    event->setAccepted(Unload(UnloadMode::ControlMenu));
}

void ChildForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || mdiChild_ || !formLoaded_ || !isActiveWindow()) return;
    if (MDIMain* main = MainWindow()) main->NoteActivated(*this);
}

// --- key preview ---

bool KeyPreviewFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    return form_.PreviewKey(watched, static_cast<QKeyEvent*>(event));
}

// Qt hands an unused key press on to the parents of its receiver and asks the
// application's filters again at each of them: only the first delivery, to
// the control with the focus (or to the window when none of its controls has
// it), is previewed.
bool ChildForm::PreviewKey(QObject* receiver, QKeyEvent* event)
{
    if (!formLoaded_ || receiver == nullptr || !receiver->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(receiver);
    if (target != this && !isAncestorOf(target)) return false;
    QWidget* focused = focusWidget();
    const bool focusInside = focused != nullptr && (focused == this || isAncestorOf(focused));
    if (focusInside ? target != focused : target != this) return false;
    const bool active = mdiChild_ && MainWindow() != nullptr ? IsActiveChild() : isActiveWindow();
    if (!active) return false;
    return Form_KeyDown(event);
}

bool ChildForm::IsActiveChild() const
{
    const MDIMain* main = MainWindow();
    return main != nullptr && main->ActiveForm() == this;
}

// --- state and placement ---

QWidget* ChildForm::Frame() const
{
    if (QMdiSubWindow* frame = subWindow_.data()) return frame;
    return const_cast<ChildForm*>(this);
}

bool ChildForm::IsMinimized() const { return Frame()->isMinimized(); }

bool ChildForm::IsMaximized() const { return Frame()->isMaximized(); }

void ChildForm::ShowNormalState()
{
    QWidget* frame = Frame();
    if (frame->isMinimized() || frame->isMaximized()) frame->showNormal();
}

QRect ChildForm::OuterRect() const
{
    const QWidget* frame = Frame();
    return frame == this ? frameGeometry() : frame->geometry();
}

double ChildForm::Left() const { return PixelsToTwipsX(OuterRect().x()); }
double ChildForm::Top() const { return PixelsToTwipsY(OuterRect().y()); }
double ChildForm::Width() const { return PixelsToTwipsX(OuterRect().width()); }
double ChildForm::Height() const { return PixelsToTwipsY(OuterRect().height()); }

void ChildForm::SetLeft(double left) { Move(left, Top()); }

void ChildForm::SetTop(double top) { Move(Left(), top); }

void ChildForm::SetWidth(double width) { Move(Left(), Top(), width, Height()); }

void ChildForm::SetHeight(double height) { Move(Left(), Top(), Width(), height); }

void ChildForm::Move(double left, double top)
{
    EnsureFrame();
    Frame()->move(TwipsToPixelsX(left), TwipsToPixelsY(top));
}

void ChildForm::Move(double left, double top, double width, double height)
{
    EnsureFrame();
    QWidget* frame = Frame();
    frame->move(TwipsToPixelsX(left), TwipsToPixelsY(top));
    int w = TwipsToPixelsX(width);
    int h = TwipsToPixelsY(height);
    if (frame == this) {
        // The outer size: the window system's frame is not part of resize().
        w -= frameGeometry().width() - QWidget::width();
        h -= frameGeometry().height() - QWidget::height();
    }
    frame->resize(w > 0 ? w : 0, h > 0 ? h : 0);
}

namespace {

// The window's public procedure of that name without arguments (invalid when none).
QMetaMethod ProcedureByName(QObject* window, const char* procedure)
{
    if (window == nullptr || procedure == nullptr) return {};
    const QMetaObject* meta = window->metaObject();
    const int index = meta->indexOfMethod(QMetaObject::normalizedSignature((QByteArray(procedure) + "()").constData()));
    return index < 0 ? QMetaMethod() : meta->method(index);
}

} // namespace

bool CallByName(QObject* window, const char* procedure)
{
    const QMetaMethod method = ProcedureByName(window, procedure);
    if (!method.isValid()) return false;
    try {
        return method.invoke(window, Qt::DirectConnection);
    } catch (...) {
        return false;
    }
}

std::optional<bool> CallByNameForAnswer(QObject* window, const char* procedure)
{
    const QMetaMethod method = ProcedureByName(window, procedure);
    if (!method.isValid() || method.returnType() != QMetaType::Bool) return std::nullopt;
    bool answer = false;
    try {
        if (!method.invoke(window, Qt::DirectConnection, Q_RETURN_ARG(bool, answer))) return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    return answer;
}

} // namespace zelt
