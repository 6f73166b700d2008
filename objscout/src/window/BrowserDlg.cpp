/*
 * Shows the browser's main window and stands between its Qt widgets and the presenter, which holds
 * the data and makes the decisions. User actions such as selections, filter edits and timer ticks
 * are passed to the presenter; it calls back through ListsChanged and ValueChanged, and the window
 * then fetches rows and texts from it. While lists are being filled, filling_ keeps their
 * selection signals from going back as user choices. Settings are loaded in the constructor and
 * saved once in Finish, whether the window is closed or destroyed.
 */
#include "BrowserDlg.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include "BrowserNames.h"
#include "ControlName.h"
#include "IAmHook.h"
#include "InputDialogs.h"
#include "PleaseWaitDlg.h"
#include "ReadObjectListsDlg.h"
#include "ValueEditor.h"
#include "WhoIsDlg.h"
#include "WindowValueDialogs.h"
#include "control_ids.h"
#include "plx_text_order.h"

namespace objscout {
namespace {

// Rows carry their numbers as data beside the visible text. The instance role in column 0 holds a
// device or object instance, or a property id in the property list; the type role is used by
// objects alone.
constexpr int kInstanceRole = Qt::UserRole;
constexpr int kTypeRole = Qt::UserRole + 1;
// Layout of the combined object number: the type in the low 10 bits, the instance above them.
constexpr int kObjectBits = 10;
constexpr uint32_t kObjectTypeMask = 0x3FF;

// The proportion of the first sizes of lists and value field.
constexpr int kValueShare = 100;

const CPleaseWaitDlg::Template kBrowserPleaseWait{"Please wait...", CPleaseWaitDlg::kProgressBar,
                                                  CPleaseWaitDlg::kProgressText};

// The texts may come with Windows line ends, while the Qt widgets need just the line feed.
QString Text(const std::string& text) {
    return QString::fromStdString(text).replace("\r\n", "\n");
}

// The number of widths also sets the number of columns. Sorting is on from the start, so rows take
// their sorted place as they are added, and a row's index says nothing about its index in the
// presenter's data.
QTreeWidget* List(QWidget* parent, int id, std::initializer_list<int> widths) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(ControlName(id));
    list->setColumnCount(static_cast<int>(widths.size()));
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSortingEnabled(true);
    list->sortByColumn(0, Qt::AscendingOrder);
    list->setContextMenuPolicy(Qt::DefaultContextMenu);
    int column = 0;
    for (int width : widths)
        list->setColumnWidth(column++, width);
    return list;
}

// A row of the three lists, which sort by the sort column's text with the
// numbers in it compared by value ("Zone 2" before "Zone 10").
class ListRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        // An item not in a list has no sort column, so the first column is compared.
        const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
        return plxtext::NumbersByValueLess(text(column).toStdString(),
                                           other.text(column).toStdString());
    }
};

QTreeWidgetItem* Row(QTreeWidget* list, const QStringList& texts, const QIcon& icon,
                     int rightAligned) {
    // Creating the row with the list as parent inserts it and makes the list its owner. Clearing
    // the list deletes it, so the returned pointer is good just until then.
    auto* item = new ListRow(list, texts);
    item->setIcon(0, icon);
    item->setTextAlignment(rightAligned, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// A label without an id keeps an empty object name.
QLabel* Label(QWidget* parent, const QString& text, QWidget* buddy, int id = 0) {
    auto* label = new QLabel(text, parent);
    if (id != 0)
        label->setObjectName(ControlName(id));
    // With a buddy, the letter after & in the text becomes a shortcut that moves the focus to that
    // widget.
    if (buddy != nullptr)
        label->setBuddy(buddy);
    return label;
}

// Progress of the object-list read in the browser's please-wait dialog.
class PleaseWait : public ReadProgress {
public:
    explicit PleaseWait(QWidget* parent) : dialog_(parent, kBrowserPleaseWait) {
        dialog_.setObjectName(QString::number(kPleaseWaitTemplate));
    }
    // Messages are pumped after the new progress is set and before the cancel test, so a click on
    // the cancel button is noticed in the same step. False tells the reader to stop.
    bool Step(const std::string& text, int percent) override {
        dialog_.SetProgress(text, percent);
        return PumpMessages() && !dialog_.IsCancelled();
    }

private:
    CPleaseWaitDlg dialog_;
};

} // namespace

CBrowserDlg::CBrowserDlg(BrowserStack& stack, plxprompt::MessageBox& box, std::string folder)
    : presenter_(stack, *this, box), box_(box), folder_(std::move(folder)),
      timer_(new QTimer(this)), linkWatch_(new QTimer(this)) {
    setObjectName(ControlName(ctl::browser::kWindow));
    setWindowTitle("BACnet browser");
    setWindowIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
    // Both timers fire once per start. Whoever handles a tick must call StartTimer or
    // StartLinkWatch again to get another.
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { presenter_.OnTimer(); });
    linkWatch_->setSingleShot(true);
    connect(linkWatch_, &QTimer::timeout, this, [this] { presenter_.OnLinkWatch(); });
    BuildControls();
    BuildMenus();
    resize(640, 480);
    // The starting size is also the smallest one, so a saved placement below 640 by 480 is widened
    // to it.
    setMinimumSize(size());
    // Follows BuildControls because the saved pane sizes need the splitters, and precedes Start,
    // which takes the loaded settings.
    LoadSettings(folder_ + "/objscout.xml", settings_);
    if (settings_.placement)
        ApplyPlacement(*settings_.placement);
    if (settings_.panes)
        ApplyPanes(*settings_.panes);
    // The hooks need a window to report to, so it is set before Start hands IAmHook on.
    SetHookWindow(this);
    presenter_.SetIHaveHook(&IHaveHook);
    presenter_.Start(settings_, &IAmHook);
}

// Covers a window destroyed without having been closed. The widgets still exist at this point, so
// their sizes can be read.
CBrowserDlg::~CBrowserDlg() {
    Finish();
}

void CBrowserDlg::Finish() {
    // closeEvent and the destructor both come here, and the second call must not stop the
    // presenter or write the files again.
    if (finished_)
        return;
    finished_ = true;
    timer_->stop();
    linkWatch_->stop();
    // With timers stopped and the hook window cleared, no tick or hook should reach the presenter
    // while it stops.
    SetHookWindow(nullptr);
    // settings_ goes to the presenter before it is saved, so anything Stop puts there is in the
    // file too. Placement and panes are read from the widgets just before writing.
    presenter_.Stop(settings_);
    settings_.placement = Placement();
    settings_.panes = Panes();
    SaveSettings(folder_ + "/objscout.xml", settings_);
    ExportTree(folder_ + "/BACnetTree.xml", presenter_.Client());
}

void CBrowserDlg::closeEvent(QCloseEvent* event) {
    // The files are written before quit is asked for, which ends the program's event loop even if
    // another window is still open.
    Finish();
    event->accept();
    QApplication::quit();
}

void CBrowserDlg::BuildControls() {
    auto* central = new QWidget(this);
    // The fields must exist before BuildPanes puts them into the panes, and rows_ exists only
    // after that.
    CreateFields(central);
    BuildPanes(central);
    auto* layout = new QGridLayout(central);
    layout->addWidget(rows_, 0, 0);
    setCentralWidget(central);
    // Each call links two neighbours, so together they form one chain from the devices to the
    // value. A control added to the chain needs both its links changed.
    setTabOrder(devices_, typeFilter_);
    setTabOrder(typeFilter_, filter_);
    setTabOrder(filter_, objects_);
    setTabOrder(objects_, properties_);
    setTabOrder(properties_, value_);
    ConnectControls();
}

void CBrowserDlg::CreateFields(QWidget* central) {
    devices_ = List(central, ctl::browser::kDevices, {170, 60});
    objects_ = List(central, ctl::browser::kObjects, {170, 100, 60});
    properties_ = List(central, ctl::browser::kProperties, {170, 60});
    // The name column takes the width the type and instance columns leave.
    objects_->header()->setStretchLastSection(false);
    // Stretching this column needs the last section's own stretching switched off, or the instance
    // column would compete for the spare width.
    objects_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    deviceCount_ = Label(central, "", nullptr, ctl::browser::kDeviceCount);
    objectCount_ = Label(central, "", nullptr, ctl::browser::kObjectCount);
    propertyCount_ = Label(central, "", nullptr, ctl::browser::kPropertyCount);
    typeFilter_ = new QComboBox(central);
    typeFilter_->setObjectName(ControlName(ctl::browser::kTypeFilter));
    typeFilter_->setEditable(true);
    // Typed text is used as a filter but never becomes an entry of the list.
    typeFilter_->setInsertPolicy(QComboBox::NoInsert);
    // Four characters are enough for 1023, the largest type kObjectTypeMask can hold.
    typeFilter_->lineEdit()->setMaxLength(4);
    for (uint32_t type = 0; type <= PLX_OBJ_LAST_STANDARD; ++type)
        typeFilter_->addItem(QString::fromStdString(ObjectTypeText(type)), type);
    // Sorted by name, an entry's index is no longer its type number. The number travels along as
    // item data, which ConnectControls reads.
    typeFilter_->model()->sort(0);
    // No entry is chosen at first, where the first one would otherwise look like an active filter.
    typeFilter_->setCurrentIndex(-1);
    filter_ = new QLineEdit(central);
    filter_->setObjectName(ControlName(ctl::browser::kInstanceFilter));
    valueType_ = Label(central, "", nullptr, ctl::browser::kValueType);
    value_ = new QPlainTextEdit(central);
    value_->setObjectName(ControlName(ctl::browser::kValue));
    value_->setReadOnly(true);
    value_->setTabStopDistance(3 * fontMetrics().averageCharWidth());
}

QWidget* CBrowserDlg::DevicePane(QWidget* central) {
    auto* left = new QWidget(central);
    auto* leftGrid = new QGridLayout(left);
    leftGrid->setContentsMargins(0, 0, 0, 0);
    leftGrid->addWidget(Label(left, "&Devices", devices_), 0, 0);
    leftGrid->addWidget(deviceCount_, 0, 1);
    leftGrid->addWidget(devices_, 1, 0, 1, 2);
    leftGrid->addWidget(Label(left, "&Properties", properties_, ctl::browser::kPropertiesLabel), 2,
                        0);
    leftGrid->addWidget(propertyCount_, 2, 1);
    leftGrid->addWidget(properties_, 3, 0, 1, 2);
    // The device list gets three parts of the spare height and the property list two.
    leftGrid->setRowStretch(1, 3);
    leftGrid->setRowStretch(3, 2);
    return left;
}

QWidget* CBrowserDlg::ObjectPane(QWidget* central) {
    auto* right = new QWidget(central);
    auto* rightGrid = new QGridLayout(right);
    rightGrid->setContentsMargins(0, 0, 0, 0);
    rightGrid->addWidget(Label(right, "&Objects", objects_), 0, 0);
    rightGrid->addWidget(objectCount_, 0, 1);
    rightGrid->addWidget(typeFilter_, 0, 2);
    rightGrid->addWidget(filter_, 0, 3);
    // The list spans the four columns of the row above it, where the label, count and two filters
    // stand.
    rightGrid->addWidget(objects_, 1, 0, 1, 4);
    // The instance filter takes the spare width and the type filter keeps its own.
    rightGrid->setColumnStretch(3, 1);
    return right;
}

QWidget* CBrowserDlg::ValuePane(QWidget* central) {
    auto* bottom = new QWidget(central);
    auto* bottomGrid = new QGridLayout(bottom);
    bottomGrid->setContentsMargins(0, 0, 0, 0);
    bottomGrid->addWidget(Label(bottom, "&Value", value_, ctl::browser::kValueLabel), 0, 0);
    bottomGrid->addWidget(valueType_, 0, 1);
    bottomGrid->addWidget(value_, 1, 0, 1, 2);
    bottomGrid->setColumnStretch(1, 1);
    return bottom;
}

// Nests two splitters: columns_ holds devices and objects side by side, and rows_ holds columns_
// above the value pane. ApplyPanes and Panes rely on this order of the widgets.
void CBrowserDlg::BuildPanes(QWidget* central) {
    columns_ = new QSplitter(Qt::Horizontal, central);
    columns_->setObjectName(ControlName(ctl::browser::kColumns));
    columns_->addWidget(DevicePane(central));
    columns_->addWidget(ObjectPane(central));
    // The object pane takes the extra width when the window grows, while the device pane, with a
    // factor of 0, keeps its own.
    columns_->setStretchFactor(1, 1);
    rows_ = new QSplitter(Qt::Vertical, central);
    rows_->setObjectName(ControlName(ctl::browser::kRows));
    rows_->addWidget(columns_);
    rows_->addWidget(ValuePane(central));
    // Lists and value field keep their shares as the window grows: the
    // value field has a third of the height at first, so that a priority
    // array or a schedule shows without scrolling.
    rows_->setStretchFactor(0, 1);
    rows_->setStretchFactor(1, 1);
    // The sizes count as proportions: 200 and 100 in a height of 480 give about 320 and 160.
    rows_->setSizes({2 * kValueShare, kValueShare});
    // A pane dragged to nothing could not be found again.
    columns_->setChildrenCollapsible(false);
    rows_->setChildrenCollapsible(false);
}

void CBrowserDlg::ConnectControls() {
    for (QTreeWidget* list : {devices_, objects_, properties_}) {
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this, list] { Forward(list); });
        // Mouse events of an item view arrive at its viewport and key events at the list itself,
        // so both are watched.
        list->viewport()->installEventFilter(this);
        list->installEventFilter(this);
    }
    // activated and textEdited fire on user input and not when the program changes the text, so
    // setting a filter from code does not come back here.
    connect(typeFilter_, &QComboBox::activated, this, [this](int index) {
        const QVariant type = typeFilter_->itemData(index);
        // An entry without a type number stands for no type filter.
        presenter_.TypeFilterChosen(type.isValid() ? std::optional<uint32_t>(type.toUInt())
                                                   : std::nullopt);
    });
    connect(typeFilter_->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { presenter_.TypeFilterTyped(text.toStdString()); });
    connect(filter_, &QLineEdit::textEdited, this,
            [this](const QString& text) { presenter_.FilterEdited(text.toStdString()); });
}

void CBrowserDlg::Forward(QTreeWidget* list) {
    // Clearing a list or selecting a row from code sends the same signal as a click. Without this
    // test, filling the lists would change the very selection being shown.
    if (filling_)
        return;
    const QList<QTreeWidgetItem*> chosen = list->selectedItems();
    // The lists allow a single selection, so the first item is the whole of it. With none
    // selected, kUnset goes to the presenter.
    const QTreeWidgetItem* item = chosen.isEmpty() ? nullptr : chosen.front();
    const uint32_t instance = item ? item->data(0, kInstanceRole).toUInt() : kUnset;
    if (list == devices_)
        presenter_.SelectDevice(instance);
    else if (list == objects_)
        presenter_.SelectObject(item ? item->data(0, kTypeRole).toUInt() : kUnset, instance);
    else
        presenter_.SelectProperty(instance);
}

void CBrowserDlg::DeviceFound(std::unique_ptr<CBrowserDevice> device) {
    // Ownership moves to the presenter; device is empty afterwards.
    presenter_.DeviceFound(std::move(device));
}

void CBrowserDlg::ShowToFront() {
    // Raising a window does not bring it back from its minimized state, so that is undone first.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void CBrowserDlg::StartTimer(int milliseconds) {
    // Starting a running timer begins its wait anew, so a later call replaces the earlier one.
    timer_->start(milliseconds);
}

void CBrowserDlg::StartLinkWatch(int milliseconds) {
    linkWatch_->start(milliseconds);
}

// Finds the row by its data, since sorting makes its position unpredictable. An invalid key, or
// one no row has, leaves the list without a selection.
void CBrowserDlg::ShowSelection(QTreeWidget* list, const QVariant& key, int role) {
    list->clearSelection();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (key.isValid() && item->data(0, role) == key) {
            item->setSelected(true);
            list->setCurrentItem(item);
            list->scrollToItem(item);
            return;
        }
    }
}

void CBrowserDlg::FillDeviceList() {
    deviceCount_->setText(QString::fromStdString(presenter_.DeviceCountText()));
    const uint32_t current = presenter_.Current().device;
    // The rows are rebuilt only when they differ from those shown last, which saves work and keeps
    // the scroll position. The selection is renewed in either case, as it can change alone.
    if (presenter_.Devices() != shownDevices_) {
        shownDevices_ = presenter_.Devices();
        devices_->clear();
        const QIcon icon = style()->standardIcon(QStyle::SP_ComputerIcon);
        for (const DeviceRow& row : shownDevices_) {
            QTreeWidgetItem* item =
                Row(devices_, {QString::fromStdString(row.name), QString::number(row.instance)},
                    icon, 1);
            // Forward reads this number back when the row is selected.
            item->setData(0, kInstanceRole, row.instance);
            item->setToolTip(0, Text(presenter_.DeviceTip(row.instance)));
        }
    }
    ShowSelection(devices_, current == kUnset ? QVariant() : QVariant(current), kInstanceRole);
}

void CBrowserDlg::FillObjectList() {
    objectCount_->setText(QString::fromStdString(presenter_.ObjectCountText()));
    const Position& current = presenter_.Current();
    if (presenter_.Objects() != shownObjects_) {
        shownObjects_ = presenter_.Objects();
        objects_->clear();
        const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
        for (const ObjectRow& row : shownObjects_) {
            QTreeWidgetItem* item =
                Row(objects_,
                    {QString::fromStdString(row.name), QString::fromStdString(row.typeText),
                     QString::number(row.instance)},
                    icon, 2);
            item->setData(0, kInstanceRole, row.instance);
            item->setData(0, kTypeRole, row.type);
            // Packs both numbers into one value on the type column: instance 5 and type 8 give 5
            // << 10 | 8 = 5128.
            item->setData(1, kInstanceRole,
                          (row.instance << kObjectBits) | (row.type & kObjectTypeMask));
            item->setToolTip(0, Text(presenter_.ObjectTip(row.type, row.instance)));
        }
    }
    // ShowSelection compares a single key, but two objects may share an instance number under
    // different types, so this search tests both. An unset type ends the loop before its first
    // pass and leaves nothing selected.
    objects_->clearSelection();
    for (int i = 0; i < objects_->topLevelItemCount() && current.objectType != kUnset; ++i) {
        QTreeWidgetItem* item = objects_->topLevelItem(i);
        if (item->data(0, kTypeRole).toUInt() == current.objectType &&
            item->data(0, kInstanceRole).toUInt() == current.objectInstance) {
            item->setSelected(true);
            objects_->setCurrentItem(item);
            objects_->scrollToItem(item);
            break;
        }
    }
}

void CBrowserDlg::FillPropertyList() {
    propertyCount_->setText(QString::fromStdString(presenter_.PropertyCountText()));
    const uint32_t current = presenter_.Current().property;
    if (presenter_.Properties() != shownProperties_) {
        shownProperties_ = presenter_.Properties();
        properties_->clear();
        const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
        for (const PropertyRow& row : shownProperties_) {
            QTreeWidgetItem* item = Row(
                properties_, {QString::fromStdString(row.name), QString::number(row.id)}, icon, 1);
            // The property id goes under the instance role, so Forward and ShowSelection treat
            // this list like the others.
            item->setData(0, kInstanceRole, row.id);
            item->setToolTip(0, Text(presenter_.PropertyTip(row.id)));
        }
    }
    ShowSelection(properties_, current == kUnset ? QVariant() : QVariant(current), kInstanceRole);
}

void CBrowserDlg::ListsChanged() {
    // Filling may lead to another call of this method. The inner call restores the value it found,
    // so the flag stays set until the outermost one is done.
    const bool nested = filling_;
    filling_ = true;
    FillDeviceList();
    FillObjectList();
    FillPropertyList();
    filling_ = nested;
    // Uses an entry that must exist by now, so the menus are built before the presenter starts.
    setNull_->setEnabled(presenter_.CanSetNull());
}

void CBrowserDlg::ValueChanged() {
    value_->setPlainText(Text(presenter_.ValueText()));
    valueType_->setText(QString::fromStdString(presenter_.ValueType()));
}

// choice supplies the dialog's first values and is changed only when the user accepts.
// AskReadOptions keeps the same rule.
bool CBrowserDlg::AskWhoIs(WhoIsChoice& choice) {
    CWhoIsDlg dialog(choice, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice = dialog.Choice();
    return true;
}

bool CBrowserDlg::AskReadOptions(ObjectListOptions& options) {
    CReadObjectListsDlg dialog(options, box_, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options = dialog.Options();
    return true;
}

bool CBrowserDlg::AskPriority(int& priority) {
    // The dialog works on a copy, so cancelling leaves the caller's priority alone.
    int chosen = priority;
    CInputPriorityDlg dialog(chosen, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    priority = chosen;
    return true;
}

EditOutcome CBrowserDlg::EditValue(uint32_t objectType, uint32_t property,
                                   CPropertyContents& value) {
    const std::unique_ptr<CValueEditor> editor = CreateValueEditor(objectType, property);
    // No editor for this kind of property is reported apart from a cancelled edit, so the
    // presenter can tell the two cases from each other.
    if (editor == nullptr)
        return EditOutcome::NotEditable;
    CWindowValueDialogs dialogs(this);
    return editor->Edit(dialogs, value) ? EditOutcome::Confirmed : EditOutcome::Cancelled;
}

std::unique_ptr<ReadProgress> CBrowserDlg::OpenProgress() {
    // The caller owns the progress object, and the dialog lives as long as it does.
    return std::make_unique<PleaseWait>(this);
}

void CBrowserDlg::ApplyPlacement(const WindowPlacement& placement) {
    // The geometry is set before the state, so a window that starts maximized has these bounds to
    // return to. Right and bottom lie just outside the window: 100 to 740 is a width of 640.
    setGeometry(placement.left, placement.top, placement.right - placement.left,
                placement.bottom - placement.top);
    // 2 is minimized and 3 maximized, matching what Placement writes. Other values leave the
    // window in its normal state.
    if (placement.showCmd == 2)
        setWindowState(Qt::WindowMinimized);
    else if (placement.showCmd == 3)
        setWindowState(Qt::WindowMaximized);
}

void CBrowserDlg::ApplyPanes(const PaneSizes& panes) {
    // The splitters spread the sizes over the space they have, so panes saved in a larger window
    // keep roughly their proportions.
    rows_->setSizes({panes.listsHeight, panes.valueHeight});
    columns_->setSizes({panes.leftWidth, panes.rightWidth});
}

PaneSizes CBrowserDlg::Panes() const {
    const QList<int> rows = rows_->sizes();
    const QList<int> columns = columns_->sizes();
    const auto size = [](const QList<int>& sizes, int at) {
        // Keeps the sizes within the bounds LoadPanes demands, as one size outside would make it
        // drop all four. A pane of 0 is therefore saved as 1, and so is a missing entry, for which
        // value() gives 0.
        return std::clamp(sizes.value(at), 1, kMaxPaneSize);
    };
    return {size(rows, 0), size(rows, 1), size(columns, 0), size(columns, 1)};
}

WindowPlacement CBrowserDlg::Placement() const {
    WindowPlacement placement;
    placement.showCmd = isMinimized() ? 2 : isMaximized() ? 3 : 1;
    // For a maximized or minimized window these are the bounds it would return to. Before Qt knows
    // them, the present geometry stands in.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    placement.left = normal.left();
    placement.top = normal.top();
    // Computed from the width because QRect::right() is one less: left 100 and width 640 give 740
    // here, from which ApplyPlacement gets 640 again. With right() the window would shrink by one
    // at each start.
    placement.right = normal.left() + normal.width();
    placement.bottom = normal.top() + normal.height();
    return placement;
}

} // namespace objscout
