// Draws the tool's icons as PNG files into the directory given as the
// first argument, and the desktop menu's icon at the usual hicolor theme
// sizes into the theme directory given as the second. Every image is plain vector drawing (no fonts), so the
// output is the same on every machine with the same Qt version.
//
// Build and run through make_icons.sh.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QColor kOutline(0x45, 0x5A, 0x64);    // blue grey
const QColor kPage(0xFF, 0xFF, 0xFF);
const QColor kFolderBack(0xE0, 0x9A, 0x12);
const QColor kFolderFront(0xF6, 0xBC, 0x2F);
const QColor kChip(0x37, 0x47, 0x4F);
const QColor kChipPin(0x90, 0xA4, 0xAE);
const QColor kLoadArrow(0x1E, 0x6F, 0xD9);  // blue: data comes to the tool
const QColor kSaveArrow(0x2E, 0x9D, 0x3F);  // green: data goes away
const QColor kFloppy(0x2F, 0x5D, 0x9E);
const QColor kYaml(0xC6, 0x28, 0x28);
const QColor kLogo(0x00, 0x89, 0x7B);

using Painter = std::function<void(QPainter &)>;

// Renders a drawing made for a 32 x 32 canvas at the requested size.
bool render(const QString &path, int size, const Painter &draw)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.scale(size / 32.0, size / 32.0);
        draw(p);
    }
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QPen outlinePen(const QColor &c, qreal w = 1.5)
{
    QPen pen(c, w);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// A fat arrow inside the 13 x 15 box at (x, y); up or down.
void arrow(QPainter &p, qreal x, qreal y, bool up, const QColor &fill)
{
    QPolygonF poly;
    // Drawn pointing down, then mirrored for up.
    const QPointF pts[] = {{4, 0}, {9, 0}, {9, 7}, {13, 7}, {6.5, 15}, {0, 7}, {4, 7}};
    for (const QPointF &pt : pts)
        poly << QPointF(x + pt.x(), up ? y + 15 - pt.y() : y + pt.y());
    p.setPen(outlinePen(Qt::white, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(poly);
    p.setPen(outlinePen(fill.darker(130), 1.0));
    p.setBrush(fill);
    p.drawPolygon(poly);
}

void folder(QPainter &p)
{
    QPainterPath back;
    back.moveTo(2, 7);
    back.lineTo(2, 4.5);
    back.quadTo(2, 3, 3.5, 3);
    back.lineTo(9, 3);
    back.lineTo(11.5, 6);
    back.lineTo(21.5, 6);
    back.quadTo(23, 6, 23, 7.5);
    back.lineTo(23, 24);
    back.lineTo(2, 24);
    back.closeSubpath();
    p.setPen(outlinePen(kFolderBack.darker(140), 1.0));
    p.setBrush(kFolderBack);
    p.drawPath(back);

    QPainterPath front;
    front.moveTo(2, 24);
    front.lineTo(5, 11);
    front.lineTo(26, 11);
    front.lineTo(23, 24);
    front.closeSubpath();
    p.setBrush(kFolderFront);
    p.drawPath(front);
}

void floppy(QPainter &p)
{
    QPainterPath body;
    body.moveTo(3.5, 2);
    body.lineTo(20, 2);
    body.lineTo(24, 6);
    body.lineTo(24, 24.5);
    body.quadTo(24, 26, 22.5, 26);
    body.lineTo(3.5, 26);
    body.quadTo(2, 26, 2, 24.5);
    body.lineTo(2, 3.5);
    body.quadTo(2, 2, 3.5, 2);
    p.setPen(outlinePen(kFloppy.darker(150), 1.0));
    p.setBrush(kFloppy);
    p.drawPath(body);
    // Metal shutter.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xCF, 0xD8, 0xDC));
    p.drawRect(QRectF(7, 2.5, 11, 7));
    p.setBrush(kFloppy.darker(120));
    p.drawRect(QRectF(14, 3.5, 2.5, 5));
    // Label.
    p.setBrush(kPage);
    p.drawRoundedRect(QRectF(5.5, 14, 15, 10), 1, 1);
    p.setPen(outlinePen(QColor(0xB0, 0xBE, 0xC5), 1.0));
    p.drawLine(QPointF(8, 17.5), QPointF(18, 17.5));
    p.drawLine(QPointF(8, 20.5), QPointF(18, 20.5));
}

void chip(QPainter &p)
{
    // Pins left and right.
    p.setPen(Qt::NoPen);
    p.setBrush(kChipPin);
    for (int i = 0; i < 4; ++i) {
        const qreal y = 6 + i * 5;
        p.drawRect(QRectF(1, y, 4, 2));
        p.drawRect(QRectF(20, y, 4, 2));
    }
    p.setPen(outlinePen(kChip.darker(140), 1.0));
    p.setBrush(kChip);
    p.drawRoundedRect(QRectF(4.5, 3, 16, 22), 1.5, 1.5);
    // Orientation notch and a die outline.
    p.setPen(Qt::NoPen);
    p.setBrush(kChipPin);
    p.drawEllipse(QPointF(8, 6.5), 1.3, 1.3);
    p.setPen(outlinePen(QColor(0x78, 0x90, 0x9C), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(8.5, 10, 8, 9));
}

// A sheet of paper with a folded top-right corner, x from 5 to 27.
void page(QPainter &p)
{
    QPainterPath sheet;
    sheet.moveTo(5, 1.5);
    sheet.lineTo(20, 1.5);
    sheet.lineTo(27, 8.5);
    sheet.lineTo(27, 30.5);
    sheet.lineTo(5, 30.5);
    sheet.closeSubpath();
    p.setPen(outlinePen(kOutline, 1.2));
    p.setBrush(kPage);
    p.drawPath(sheet);
    QPainterPath fold;
    fold.moveTo(20, 1.5);
    fold.lineTo(20, 8.5);
    fold.lineTo(27, 8.5);
    p.setBrush(QColor(0xE0, 0xE6, 0xE9));
    p.drawPath(fold);
}

void drawLoadFile(QPainter &p)
{
    folder(p);
    arrow(p, 18, 15.5, false, kLoadArrow);
}

void drawSaveFile(QPainter &p)
{
    floppy(p);
    arrow(p, 18, 15.5, true, kSaveArrow);
}

void drawLoadDevice(QPainter &p)
{
    chip(p);
    arrow(p, 18, 15.5, false, kLoadArrow);
}

void drawSaveDevice(QPainter &p)
{
    chip(p);
    arrow(p, 18, 15.5, true, kSaveArrow);
}

void drawYaml(QPainter &p)
{
    page(p);
    // The letters Y, M and L as strokes, 5.5 wide and 9 high each.
    const qreal top = 14, bottom = 23;
    QPen pen = outlinePen(kYaml, 1.9);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath y;
    y.moveTo(7, top);
    y.lineTo(9.75, top + 4.5);
    y.lineTo(12.5, top);
    y.moveTo(9.75, top + 4.5);
    y.lineTo(9.75, bottom);
    p.drawPath(y);
    QPainterPath m;
    m.moveTo(14, bottom);
    m.lineTo(14, top);
    m.lineTo(16.75, top + 5);
    m.lineTo(19.5, top);
    m.lineTo(19.5, bottom);
    p.drawPath(m);
    QPainterPath l;
    l.moveTo(21.2, top);
    l.lineTo(21.2, bottom);
    l.lineTo(25.2, bottom);
    p.drawPath(l);
    // A rule above the letters, as the document's header.
    p.setPen(outlinePen(QColor(0xB0, 0xBE, 0xC5), 1.2));
    p.drawLine(QPointF(8, 7), QPointF(17, 7));
    p.drawLine(QPointF(8, 10), QPointF(23, 10));
}

void drawLog(QPainter &p)
{
    page(p);
    const qreal lengths[] = {9, 14, 11, 14, 7, 12};
    for (int i = 0; i < 6; ++i) {
        const qreal y = 7 + i * 3.8;
        // A short time stamp and the message text.
        p.setPen(outlinePen(kLoadArrow, 1.6));
        p.drawLine(QPointF(8, y), QPointF(10, y));
        p.setPen(outlinePen(kOutline, 1.6));
        const qreal len = i == 0 ? 8 : lengths[i];
        p.drawLine(QPointF(12.5, y), QPointF(12.5 + len, y));
    }
}

// The maker's logo: a teal tile with a hexagon and a radio beacon.
void drawLogo(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kLogo);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    QPolygonF hex;
    const QPointF c(16, 16);
    const qreal r = 11.5;
    for (int i = 0; i < 6; ++i) {
        const qreal a = (60.0 * i - 90.0) * 3.14159265358979 / 180.0;
        hex << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    p.setPen(outlinePen(Qt::white, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(hex);
    // Beacon: a dot on a short mast with two arcs above it.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 17), 2.2, 2.2);
    p.setPen(outlinePen(Qt::white, 1.8));
    p.drawLine(QPointF(16, 19), QPointF(16, 23.5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(11.5, 12.5, 9, 9), 30 * 16, 120 * 16);
    p.drawArc(QRectF(8.5, 9.5, 15, 15), 35 * 16, 110 * 16);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR HICOLOR_DIR\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    struct Icon {
        const char *name;
        int size;
        Painter draw;
    };
    const Icon icons[] = {
        {"tessaly_32x32.png", 32, drawLogo},
        {"tessaly_128x128.png", 128, drawLogo},
        {"load_file.png", 32, drawLoadFile},
        {"save_file.png", 32, drawSaveFile},
        {"load.png", 32, drawLoadDevice},
        {"save.png", 32, drawSaveDevice},
        {"yml.png", 32, drawYaml},
        {"log.png", 32, drawLog},
    };
    bool ok = true;
    for (const Icon &icon : icons)
        ok = render(out.filePath(QString::fromLatin1(icon.name)), icon.size, icon.draw) && ok;
    const QDir hicolor(QString::fromLocal8Bit(argv[2]));
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString appsDir = QStringLiteral("%1x%1/apps").arg(size);
        ok = hicolor.mkpath(appsDir) && render(hicolor.filePath(appsDir + "/movrant-config.png"), size, drawLogo) && ok;
    }
    return ok ? 0 : 1;
}
