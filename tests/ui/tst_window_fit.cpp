/*
 * Opens the configuration window and checks that it has the size expected for the desktop's font,
 * and that no visible label or button gets less room than its text asks for. init() enables the
 * tabs of a fresh window; cutTexts() then walks the tool bar, the status area, the tabs and the
 * nested tabs and returns one line for each widget that is too small. Those lines become the
 * failure message, so a failure names the widget and both sizes.
 */
#include "GuiTestEnvironment.h"

#include "ui/TabKey.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScreen>
#include <QtTest>

#include <memory>

// The window at the desktop's font size: 640 x 640 at the usual one, grown so
// that no text is cut at a larger one. Run twice, the second time with
// QT_FONT_DPI=144 (a 150 % desktop).
class TestWindowFit : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTestEnvironment> env;
    std::unique_ptr<ConfigGuiApp> w;

    // The usual desktop reports 96 dpi and a 150 % one 144; 120 lies halfway and tells the two
    // runs apart.
    static bool largeFont() { return QGuiApplication::primaryScreen()->logicalDotsPerInch() > 120; }

    // Each tab shown in turn, the texts that do not get the room they need.
    QStringList cutTexts()
    {
        QStringList cut;
        const auto check = [&cut](QWidget *page) {
            // Lets the layout settle after a tab change; sizes read earlier could still be the old
            // ones.
            QCoreApplication::processEvents();
            for (QWidget *widget : page->findChildren<QWidget *>()) {
                if (!widget->isVisible())
                    continue;
                QString text;
                if (auto *label = qobject_cast<QLabel *>(widget))
                    text = label->text();
                else if (auto *button = qobject_cast<QAbstractButton *>(widget))
                    text = button->text();
                if (text.isEmpty())
                    continue;
                const QSize needed = widget->minimumSizeHint();
                if (widget->width() < needed.width() || widget->height() < needed.height())
                    cut << QStringLiteral("%1 \"%2\" %3x%4 < %5x%6")
                               .arg(widget->objectName(), text)
                               .arg(widget->width())
                               .arg(widget->height())
                               .arg(needed.width())
                               .arg(needed.height());
            }
        };
        check(w->wToolBar);
        check(w->wStatus);
        for (int tab = 0; tab < w->twMain->count(); ++tab) {
            w->twMain->setCurrentIndex(tab);
            check(w->twMain->currentWidget());
        }
        // The loop above sees just the nested tab that happens to be current. The outer tab is
        // chosen first, since on a hidden page the check would skip every widget.
        for (int sub = 0; sub < w->twRS485_MBUS->count(); ++sub) {
            w->twMain->setCurrentIndex(TABKEY::MBUS_RS485);
            w->twRS485_MBUS->setCurrentIndex(sub);
            check(w->twRS485_MBUS->currentWidget());
        }
        return cut;
    }

private slots:
    void init()
    {
        env = std::make_unique<GuiTestEnvironment>();
        w = std::make_unique<ConfigGuiApp>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Every tab usable, as when connected.
        w->_enableGUI(true);
    }
    void cleanup()
    {
        // Reverse order of init(): the window goes while its environment still exists.
        w.reset();
        env.reset();
    }

    void textsFitTheWindow()
    {
        if (largeFont())
            QVERIFY2(w->width() > 640 || w->height() > 640, "the window did not grow");
        else
            QCOMPARE(w->size(), QSize(640, 640));
        // Equal limits fix the size, so a user could not enlarge the window to uncover a cut text.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QStringList cut = cutTexts();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("\n")));

        // A session key shows all of its digits.
        w->twMain->setCurrentIndex(TABKEY::DEVICEINFO);
        const QString key(32, QLatin1Char('D'));
        w->leAppsKey->setText(key);
        QCoreApplication::processEvents();
        QVERIFY2(w->leAppsKey->fontMetrics().horizontalAdvance(key) < w->leAppsKey->contentsRect().width() - 4,
                 qPrintable(QString::number(w->leAppsKey->width())));
    }
};

QTEST_MAIN(TestWindowFit)
#include "tst_window_fit.moc"
