// Draws the program's splash and About pictures and the Valtrix logo banner
// as PNG files. The pictures are kept in the source tree; run this again only
// to change them:
//   build: c++ -std=c++20 -fPIC drawartwork.cpp $(pkg-config --cflags --libs Qt6Gui) -o drawartwork
//   run:   QT_QPA_PLATFORM=offscreen ./drawartwork <folder of src>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

const QColor kNavy(0x0d, 0x2a, 0x52);
const QColor kBlue(0x1f, 0x4e, 0x8c);
const QColor kGold(0xff, 0xc8, 0x3d);

// A radio modem: a case with its front panel, lights and an antenna whose
// tip sends waves; drawn in a 200 x 200 square.
void DrawModem(QPainter& p)
{
    // The antenna mast, its tip and the waves around the tip.
    p.setPen(QPen(QColor(0xd8, 0xdd, 0xe6), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(150, 118), QPointF(150, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(150, 36), 6, 6);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        const double r = 18 + 15 * i;
        QColor wave = kGold;
        wave.setAlphaF(1.0 - 0.25 * i);
        p.setPen(QPen(wave, 4.5, Qt::SolidLine, Qt::RoundCap));
        const QRectF ring(150 - r, 36 - r, 2 * r, 2 * r);
        p.drawArc(ring, 125 * 16, 70 * 16);
        p.drawArc(ring, -15 * 16, 70 * 16);
    }
    // The case, with a shade under it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(QRectF(18, 124, 172, 62), 10, 10);
    QLinearGradient body(0, 112, 0, 178);
    body.setColorAt(0, QColor(0xf2, 0xf4, 0xf8));
    body.setColorAt(1, QColor(0xb9, 0xc2, 0xd0));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(12, 114, 172, 64), 10, 10);
    // The front panel: a dark display window and three lights.
    p.setBrush(QColor(0x22, 0x2c, 0x3a));
    p.drawRoundedRect(QRectF(26, 128, 74, 36), 5, 5);
    p.setBrush(QColor(0x5c, 0xe0, 0x8a));
    for (int i = 0; i < 3; ++i) p.drawRect(QRectF(34 + 20 * i, 140, 12, 12));
    const QColor lights[] = {QColor(0x3c, 0xd0, 0x6a), kGold, QColor(0xe8, 0x4b, 0x3c)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lights[i]);
        p.drawEllipse(QPointF(118 + 18 * i, 146), 5.5, 5.5);
    }
    // The two serial connectors' marks along the bottom edge.
    p.setBrush(QColor(0x7a, 0x86, 0x99));
    p.drawRoundedRect(QRectF(112, 162, 22, 7), 2, 2);
    p.drawRoundedRect(QRectF(144, 162, 22, 7), 2, 2);
}

// The picture of the splash and About windows: the modem and the name on a
// blue panel at the left, a light panel for the texts at the right.
QImage DrawProgramPicture(int width, int height, double textPanelLeft)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient light(0, 0, 0, height);
    light.setColorAt(0, QColor(0xf7, 0xf9, 0xfc));
    light.setColorAt(1, QColor(0xdf, 0xe6, 0xf0));
    p.fillRect(image.rect(), light);
    // Faint waves behind the texts.
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 6; ++i) {
        p.setPen(QPen(QColor(0x1f, 0x4e, 0x8c, 12), 10));
        const double r = 80 + 55 * i;
        p.drawEllipse(QPointF(width + 20, height + 20), r, r);
    }
    const double panel = textPanelLeft - 24;
    QLinearGradient blue(0, 0, panel, height);
    blue.setColorAt(0, kBlue);
    blue.setColorAt(1, kNavy);
    p.fillRect(QRectF(0, 0, panel, height), blue);
    p.fillRect(QRectF(panel, 0, 4, height), kGold);

    p.save();
    const double scale = std::min(panel / 230.0, height / 300.0);
    p.translate((panel - 200 * scale) / 2, height * 0.14);
    p.scale(scale, scale);
    DrawModem(p);
    p.restore();

    QFont name(QStringLiteral("DejaVu Sans"));
    name.setBold(true);
    name.setPixelSize(static_cast<int>(height * 0.16));
    name.setLetterSpacing(QFont::AbsoluteSpacing, height * 0.02);
    p.setFont(name);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, height * 0.66, panel, height * 0.2), Qt::AlignCenter, QStringLiteral("ZELT"));
    QFont tag(QStringLiteral("DejaVu Sans"));
    tag.setPixelSize(static_cast<int>(height * 0.036));
    tag.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(tag);
    p.setPen(QColor(0xc9, 0xd6, 0xea));
    p.drawText(QRectF(0, height * 0.84, panel, height * 0.06), Qt::AlignCenter, QStringLiteral("RADIO MODEMS"));
    return image;
}

// The Valtrix banner: a number box with its step arrows, and the name.
QImage DrawValtrixLogo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, width, 0);
    band.setColorAt(0, kNavy);
    band.setColorAt(1, QColor(0x5a, 0x86, 0xc4));
    p.fillRect(image.rect(), band);
    p.fillRect(QRectF(0, height - 4, width, 4), kGold);

    // The box: a white field showing a number, a step button at its right.
    const QRectF box(14, 12, 112, height - 28);
    p.setPen(QPen(QColor(0x9a, 0xa8, 0xbc), 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 3, 3);
    QFont digits(QStringLiteral("DejaVu Sans Mono"));
    digits.setBold(true);
    digits.setPixelSize(static_cast<int>(box.height() * 0.62));
    p.setFont(digits);
    p.setPen(kNavy);
    p.drawText(box.adjusted(6, 0, -26, 0), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("433.9"));
    const QRectF step(box.right() - 22, box.top() + 2, 20, box.height() - 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe3, 0xe8, 0xf0));
    p.drawRect(step);
    p.setBrush(kBlue);
    const double cx = step.center().x();
    QPainterPath up;
    up.moveTo(cx - 5, step.top() + step.height() * 0.42);
    up.lineTo(cx + 5, step.top() + step.height() * 0.42);
    up.lineTo(cx, step.top() + step.height() * 0.16);
    up.closeSubpath();
    QPainterPath down;
    down.moveTo(cx - 5, step.top() + step.height() * 0.58);
    down.lineTo(cx + 5, step.top() + step.height() * 0.58);
    down.lineTo(cx, step.top() + step.height() * 0.84);
    down.closeSubpath();
    p.drawPath(up);
    p.drawPath(down);

    QFont name(QStringLiteral("DejaVu Sans"));
    name.setBold(true);
    name.setPixelSize(static_cast<int>(height * 0.46));
    name.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(name);
    p.setPen(Qt::white);
    p.drawText(QRectF(box.right() + 16, 0, width - box.right() - 20, height - 4), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("VALTRIX"));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawartwork <folder of src>\n");
        return 2;
    }
    const QString src = QString::fromLocal8Bit(argv[1]);
    // The splash is 8175 x 5415 twips and the About window 8490 x 5520, their
    // texts from 3990 and 4200 twips; at 15 twips per pixel.
    const bool ok = DrawProgramPicture(545, 361, 266).save(src + "/shell/artwork/splash.png") &&
                    DrawProgramPicture(566, 368, 280).save(src + "/shell/artwork/about.png") &&
                    DrawValtrixLogo(360, 56).save(src + "/valtrix/artwork/valtrixlogo.png");
    return ok ? 0 : 1;
}
