#include "shell/mdimain.h"

#include "comm/appmodes.h"
#include "comm/classcomm.h"
#include "comm/numtext.h"
#include "comm/settingsfile.h"
#include "model/diagconv.h"
#include "platform/screenmetrics.h"
#include "programversion.h"
#include "shell/childform.h"
#include "shell/filenames.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace zelt {

namespace {

MDIMain* currentMainWindow = nullptr;

QLabel* NewPanel(const QString& text, QWidget* parent)
{
    auto* panel = new QLabel(text, parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setMargin(1);
    return panel;
}

QString Latin1(const std::string& bytes) { return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())); }

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

} // namespace

MDIMain::MDIMain()
{
    currentMainWindow = this;
    setObjectName(QStringLiteral("MDIMain"));
    setWindowTitle(QString::fromUtf8(ProgramVersion.FileDescription));

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);
    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) { SubWindowActivated(window); });

    toolbarTest = new QToolBar(this);
    toolbarTest->setObjectName(QStringLiteral("toolbarTest"));
    toolbarTest->setMovable(false);
    toolbarTest->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(Qt::TopToolBarArea, toolbarTest);

    frameVersion = new QFrame(toolbarTest);
    frameVersion->setObjectName(QStringLiteral("frameVersion"));
    auto* grid = new QGridLayout(frameVersion);
    grid->setContentsMargins(8, 0, 8, 0);
    grid->setVerticalSpacing(0);
    const char* captions[] = {"Long ID:", "Firmware:", "Short ID:"};
    QLabel** values[] = {&labelLongID, &labelVersion, &labelShortID};
    const char* names[] = {"labelLongID", "labelVersion", "labelShortID"};
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(new QLabel(QString::fromLatin1(captions[row]), frameVersion), row, 0);
        auto* value = new QLabel(frameVersion);
        value->setObjectName(QString::fromLatin1(names[row]));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(value, row, 1);
        *values[row] = value;
    }
    grid->setColumnStretch(1, 1);
    frameVersionAction = toolbarTest->addWidget(frameVersion);

    statusBarInfo = new QStatusBar(this);
    statusBarInfo->setObjectName(QStringLiteral("statusBarInfo"));
    setStatusBar(statusBarInfo);
    panelsInfo[0] = NewPanel(QString(), statusBarInfo);
    panelsInfo[0]->setMinimumWidth(60);
    panelsInfo[1] = NewPanel(QStringLiteral("Com1 / Com2"), statusBarInfo);
    panelsInfo[1]->setMinimumWidth(110);
    panelsInfo[2] = NewPanel(QStringLiteral("default.dat"), statusBarInfo);
    statusBarInfo->addWidget(panelsInfo[0]);
    statusBarInfo->addWidget(panelsInfo[1]);
    statusBarInfo->addWidget(panelsInfo[2], 1);

    resize(800, 600);
}

MDIMain::~MDIMain()
{
    if (currentMainWindow == this) currentMainWindow = nullptr;
}

MDIMain* MainWindow() { return currentMainWindow; }

// --- status display ---

QString MDIMain::PanelText(int panel) const
{
    if (panel < 1 || panel > static_cast<int>(panelsInfo.size())) return {};
    return panelsInfo[static_cast<size_t>(panel - 1)]->text();
}

void MDIMain::IncrementTestNumber(bool b)
{
    if (!b) {
        panelsInfo[0]->clear();
        return;
    }
    double value = 0;
    if (!LocaleTextToDouble(panelsInfo[0]->text().toStdString(), value) || !std::isfinite(value)) value = 0;
    const double next = std::fmod(std::nearbyint(value + 1), 10000.0);
    panelsInfo[0]->setText(Utf8(FormatWholeNumber(next)));
}

void MDIMain::DisplayComPorts()
{
    panelsInfo[1]->setText(QStringLiteral("Com%1 / Com%2")
                               .arg(Utf8(FormatWholeNumber(PrimaryPort().portNumber)),
                                    Utf8(FormatWholeNumber(SecondaryPort().portNumber))));
}

void MDIMain::DisplayFilenames()
{
    QString text = Utf8(DataFileName).toLower();
    if (ProductionMode) text += QStringLiteral("   |   ") + Utf8(TestFileName).toLower();
    panelsInfo[2]->setText(text);
}

void ShowModemVersion(const std::string& version)
{
    if (MDIMain* main = MainWindow()) main->labelVersion->setText(Latin1(version));
}

void ShowUnitId(double longId, const std::string& /*unused*/)
{
    MDIMain* main = MainWindow();
    if (main == nullptr) return;
    main->labelLongID->setText(Utf8(FormatLocaleDouble(longId)));
    main->labelShortID->setText(Utf8(ShortUnitIdText(SplitUnitId(longId))));
}

// --- child windows ---

ChildForm* MDIMain::ActiveForm() const
{
    QMdiSubWindow* current = mdiArea->currentSubWindow();
    if (current == nullptr || !current->isVisible()) return nullptr;
    auto* form = qobject_cast<ChildForm*>(current->widget());
    return form != nullptr && form->IsFormLoaded() ? form : nullptr;
}

void MDIMain::SubWindowActivated(QMdiSubWindow* window)
{
    // Nothing when the program loses the focus; nothing again when it gets it
    // back with the same child.
    if (window == nullptr) return;
    if (auto* form = qobject_cast<ChildForm*>(window->widget()); form != nullptr && form->IsFormLoaded())
        NoteActivated(*form);
}

void MDIMain::NoteActivated(ChildForm& form)
{
    QPointer<ChildForm>& last = form.IsMdiChild() ? activeChild_ : activeTopLevel_;
    if (last.data() == &form) return;
    QPointer<ChildForm> previous = last;
    last = &form;
    if (previous && previous->IsFormLoaded()) previous->Form_Deactivate();
    form.Form_Activate();
}

void MDIMain::NoteUnloaded(ChildForm& form)
{
    if (activeChild_.data() == &form) activeChild_ = nullptr;
    if (activeTopLevel_.data() == &form) activeTopLevel_ = nullptr;
}

// --- placement ---

double MDIMain::Left() const { return PixelsToTwipsX(frameGeometry().x()); }
double MDIMain::Top() const { return PixelsToTwipsY(frameGeometry().y()); }
double MDIMain::Width() const { return PixelsToTwipsX(frameGeometry().width()); }
double MDIMain::Height() const { return PixelsToTwipsY(frameGeometry().height()); }

void MDIMain::SetLeft(double left) { move(TwipsToPixelsX(left), frameGeometry().y()); }

void MDIMain::SetTop(double top) { move(frameGeometry().x(), TwipsToPixelsY(top)); }

void MDIMain::SetWidth(double width)
{
    const int frame = frameGeometry().width() - QWidget::width();
    resize(std::max(0, TwipsToPixelsX(width) - frame), QWidget::height());
}

void MDIMain::SetHeight(double height)
{
    const int frame = frameGeometry().height() - QWidget::height();
    resize(QWidget::width(), std::max(0, TwipsToPixelsY(height) - frame));
}

} // namespace zelt
