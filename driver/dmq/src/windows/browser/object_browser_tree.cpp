/*
 * Keeps everything the browser knows about a tree node in the item data of column 0, so the widget
 * itself is the store and no map runs beside it. InsertNode turns a TreeNode hierarchy into items
 * through SetItemData and SetItemImage, and GetItemData, ItemChain and DeviceItems read those
 * roles back. SetDeviceImage builds on them to change a device's picture in place.
 */
#include "ObjectBrowserTree.h"

#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

namespace dmq::browser {

namespace {

// In pixels. The coordinates in Draw are written for this size and do not scale with it.
constexpr int kIconSize = 14;

// Our own small pictures: a globe for networks, a box with a lamp for
// devices (grey until polled, red not operational, green operational), a
// folder for groups and a sheet for objects.
QPixmap Draw(int image) {
    QPixmap pixmap(kIconSize, kIconSize);
    // A new pixmap has undefined content; an image number without a case below therefore gives a
    // blank icon.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    switch (image) {
    case kImageNetwork:
        p.setBrush(QColor(70, 130, 200));
        p.drawEllipse(1, 1, 12, 12);
        p.drawLine(1, 7, 13, 7);
        p.drawLine(7, 1, 7, 13);
        break;
    case kImageNotOperational:
    case kImageOperational:
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(1, 3, 12, 9);
        p.setBrush(image == kImageOperational ? QColor(30, 170, 60) : QColor(210, 40, 40));
        p.drawEllipse(8, 5, 4, 4);
        break;
    case kImageObject:
        p.setBrush(Qt::white);
        p.drawRect(3, 1, 8, 12);
        p.drawLine(5, 5, 9, 5);
        p.drawLine(5, 8, 9, 8);
        break;
    case kImageGroup:
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(1, 4, 12, 8);
        p.drawRect(1, 2, 5, 2);
        break;
    default:
        break;
    }
    return pixmap;
}

} // namespace

QIcon TreeIcon(int image) {
    return QIcon(Draw(image));
}

void SetItemData(QTreeWidgetItem& item, const ItemData& data) {
    item.setData(0, kKindRole, static_cast<uint32_t>(data.kind));
    item.setData(0, kValueRole, data.value);
}

std::optional<ItemData> GetItemData(const QTreeWidgetItem* item) {
    // Without the validity check a missing kind would read as 0 and pass for a real ItemKind.
    if (item == nullptr || !item->data(0, kKindRole).isValid())
        return std::nullopt;
    return ItemData{static_cast<ItemKind>(item->data(0, kKindRole).toUInt()),
                    item->data(0, kValueRole).toUInt()};
}

// Runs from the item up to the root, so an object below a device gives object, device, network. It
// stops at the first item without data; null gives an empty chain.
std::vector<ItemData> ItemChain(const QTreeWidgetItem* item) {
    std::vector<ItemData> chain;
    for (; item != nullptr; item = item->parent()) {
        const auto data = GetItemData(item);
        if (!data)
            break;
        chain.push_back(*data);
    }
    return chain;
}

int ItemImage(const QTreeWidgetItem& item) {
    return item.data(0, kImageRole).toInt();
}

void SetItemImage(QTreeWidgetItem& item, int image) {
    item.setData(0, kImageRole, image);
    item.setIcon(0, TreeIcon(image));
}

// The constructor attaches the item, so the tree owns it and the result is only borrowed. Children
// follow recursively in their given order.
QTreeWidgetItem* InsertNode(QTreeWidget& tree, QTreeWidgetItem* parent, const TreeNode& node) {
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
    item->setText(0, QString::fromStdString(node.text));
    SetItemData(*item, node.data);
    SetItemImage(*item, node.image);
    for (const TreeNode& child : node.children)
        InsertNode(tree, item, child);
    return item;
}

std::vector<QTreeWidgetItem*> DeviceItems(QTreeWidget& tree) {
    std::vector<QTreeWidgetItem*> devices;
    for (int n = 0; n < tree.topLevelItemCount(); ++n) {
        QTreeWidgetItem* network = tree.topLevelItem(n);
        for (int d = 0; d < network->childCount(); ++d)
            if (const auto data = GetItemData(network->child(d));
                data && data->kind == ItemKind::Device)
                devices.push_back(network->child(d));
    }
    return devices;
}

// DeviceItems returns only items with data, which the dereference relies on. Equal images are
// skipped to save a redraw.
void SetDeviceImage(QTreeWidget& tree, uint32_t device, int image) {
    for (QTreeWidgetItem* item : DeviceItems(tree))
        if (GetItemData(item)->value == device && ItemImage(*item) != image)
            SetItemImage(*item, image);
}

} // namespace dmq::browser
