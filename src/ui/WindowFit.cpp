#include "WindowFit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVariant>

#include <algorithm>

namespace {

const char *const FORM_MINIMUM = "movrantFormMinimum";
const char *const FORM_MAXIMUM = "movrantFormMaximum";

// What the form gave the widget, kept from the first fit, so that a fit
// after a change of language starts from the form again.
QSize formSize(QWidget &widget, const char *property, QSize current)
{
    const QVariant kept = widget.property(property);
    if (kept.isValid())
        return kept.toSize();
    widget.setProperty(property, current);
    return current;
}

// Children first: a box's size hint is bounded by the sizes of what it holds.
void fitChildrenFirst(QWidget &widget)
{
    for (QObject *child : widget.children()) {
        if (child->isWidgetType())
            fitChildrenFirst(*static_cast<QWidget *>(child));
    }
    const QSize formMinimum = formSize(widget, FORM_MINIMUM, widget.minimumSize());
    const QSize formMaximum = formSize(widget, FORM_MAXIMUM, widget.maximumSize());
    if (widget.isWindow())
        return;
    widget.setMinimumSize(formMinimum);
    widget.setMaximumSize(formMaximum);
    const QSize hint = widget.sizeHint();
    if (!hint.isValid())
        return;
    // Only where the form's limit is too small: there the widget gets what its text needs.
    if (formMaximum.width() < hint.width()) {
        widget.setMinimumWidth(hint.width());
        widget.setMaximumWidth(hint.width());
    }
    if (formMaximum.height() < hint.height()) {
        widget.setMinimumHeight(hint.height());
        widget.setMaximumHeight(hint.height());
    }
}

// The identity fields show all of a session key's 32 digits.
void fitKeyFields(QMainWindow &window)
{
    for (QLineEdit *field : window.findChildren<QLineEdit *>()) {
        if (!field->isReadOnly())
            continue;
        const QSize formMinimum = formSize(*field, FORM_MINIMUM, field->minimumSize());
        const int digits = field->fontMetrics().horizontalAdvance(QString(32, QLatin1Char('D')));
        // The frame and the text margins of a line edit, about one digit on each side.
        const int frame = 2 * field->fontMetrics().horizontalAdvance(QLatin1Char('D'));
        field->setMinimumWidth(std::max(formMinimum.width(), digits + frame));
    }
}

// Lays out every page as if shown, tabs not shown included (a stack lays
// out only its current page, a hidden widget only once it is shown).
void layOutEverything(QWidget &widget)
{
    if (auto *tabs = qobject_cast<QTabWidget *>(&widget)) {
        // A tab widget places its pages only when shown: below its tab bar.
        const int bar = tabs->tabBar()->sizeHint().height();
        if (auto *stack = tabs->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly))
            stack->setGeometry(QRect(0, bar, tabs->width(), std::max(0, tabs->height() - bar)));
    } else if (auto *stack = qobject_cast<QStackedWidget *>(&widget)) {
        for (int i = 0; i < stack->count(); ++i)
            stack->widget(i)->setGeometry(QRect(QPoint(), stack->size()));
    } else if (widget.layout()) {
        widget.layout()->invalidate();
        widget.layout()->setGeometry(widget.rect());
    }
    for (QObject *child : widget.children()) {
        if (child->isWidgetType())
            layOutEverything(*static_cast<QWidget *>(child));
    }
}

// How many pixels the texts lack in width and height at the window's size.
QSize shortfall(QMainWindow &window)
{
    layOutEverything(window);
    QSize lacking(0, 0);
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide)
            && !qobject_cast<QStackedWidget *>(widget->parentWidget()))
            continue;
        const auto *label = qobject_cast<QLabel *>(widget);
        const auto *button = qobject_cast<QAbstractButton *>(widget);
        if (!(label && !label->text().isEmpty()) && !(button && !button->text().isEmpty()))
            continue;
        const QSize needed = widget->minimumSizeHint();
        lacking = lacking.expandedTo(needed - widget->size());
    }
    return lacking;
}

} // namespace

void fitWindowToFont(QMainWindow &window)
{
    const QSize formMinimum = formSize(window, FORM_MINIMUM, window.minimumSize());
    fitChildrenFirst(window);
    fitKeyFields(window);
    // A layout keeps the sizes of its items until they say they changed,
    // and a page not shown (another tab) does not say so by itself.
    for (QWidget *widget : window.findChildren<QWidget *>())
        widget->updateGeometry();
    for (QLayout *layout : window.findChildren<QLayout *>())
        layout->invalidate();
    QSize size = formMinimum;
    window.setFixedSize(size);
    // The layouts share out what the window grows by among their columns:
    // growing by half as much again as the texts lack, a few rounds give
    // every text what it needs.
    for (int round = 0; round < 12; ++round) {
        const QSize lacking = shortfall(window).expandedTo(QSize(0, 0));
        if (lacking.isNull())
            break;
        size += QSize((lacking.width() * 3 + 1) / 2, (lacking.height() * 3 + 1) / 2);
        window.setFixedSize(size);
    }
}
