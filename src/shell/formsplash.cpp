#include "shell/formsplash.h"

#include "programversion.h"
#include "shell/mdimain.h"
#include "shell/programentry.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace zelt {

namespace {

QLabel* NewLabel(QWidget* parent, const char* name, double pointSize)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(pointSize);
    label->setFont(font);
    return label;
}

} // namespace

formSplash::formSplash() : ChildForm(false)
{
    SetCaption(QStringLiteral("Splash Screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(2);
    labelTitle = NewLabel(this, "labelTitle", 13.5);
    labelRevision = NewLabel(this, "labelRevision", 12);
    labelPartNumber = NewLabel(this, "labelPartNumber", 9.75);
    labelCopyright = NewLabel(this, "labelCopyright", 9.75);
    labelCompanyName = NewLabel(this, "labelCompanyName", 9.75);
    for (QLabel* label : {labelTitle, labelRevision, labelPartNumber, labelCopyright, labelCompanyName})
        layout->addWidget(label);
    layout->addStretch(3);
    setFixedSize(545, 361); // 8175 x 5415 twips at 15 twips per pixel
    timerSplash.SetOnTimer([this] { Unload(); });
}

void formSplash::Form_Load()
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    labelTitle->setText(QString::fromUtf8(ProgramVersion.FileDescription));
    labelRevision->setText(QString::fromStdString(
        RevisionText(ProgramVersion.Major, ProgramVersion.Minor, ProgramVersion.Revision)));
    labelPartNumber->setText(QString::fromStdString(PartNumberText));
    labelCopyright->setText(QString::fromUtf8(ProgramVersion.LegalCopyright));
    labelCompanyName->setText(QString::fromUtf8(ProgramVersion.CompanyName));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place = rect();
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
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
        return;
    default:
        Unload();
    }
}

} // namespace zelt
