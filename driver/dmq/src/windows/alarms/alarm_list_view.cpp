/*
 * Creates a tree widget set up as a flat table, with its titles and column widths taken from the
 * same list of pairs. The caller owns the widget until it gets a parent.
 */
#include "alarm_list_view.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace dmq::alarms {

QTreeWidget* ReportList(std::initializer_list<std::pair<const char*, int>> columns) {
    auto list = new QTreeWidget;
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    list->setUniformRowHeights(true);
    // A tree widget draws no grid of its own, so item borders stand in for it; the selected
    // colours are restated beside them.
    list->setStyleSheet(
        QStringLiteral("QTreeWidget::item { border-right: 1px solid palette(midlight);"
                       " border-bottom: 1px solid palette(midlight); }"
                       "QTreeWidget::item:selected { background: palette(highlight);"
                       " color: palette(highlighted-text); }"));
    list->header()->setSectionsClickable(false);
    list->header()->setSectionsMovable(false);
    list->header()->setStretchLastSection(false);
    QStringList titles;
    for (const auto& column : columns)
        titles << QString::fromUtf8(column.first);
    list->setHeaderLabels(titles);
    int index = 0;
    // Widths come after the titles because setting the labels creates the columns, and a width for
    // a column that doesn't exist is ignored.
    for (const auto& column : columns)
        list->setColumnWidth(index++, column.second);
    return list;
}

} // namespace dmq::alarms
