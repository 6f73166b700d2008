// The object browser's tree items: their data (kind and value, Qt::UserRole
// and the role after it), the images of the tree, and the lookups the page
// and the status poll share. GUI thread only.
#pragma once

#include <QIcon>
#include <optional>
#include <vector>

#include "ObjectBrowserRules.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace dmq::browser {

inline constexpr int kKindRole = Qt::UserRole;
inline constexpr int kValueRole = Qt::UserRole + 1;
inline constexpr int kImageRole = Qt::UserRole + 2;

// The icon of an image of the tree (TreeImage); drawn, 14 pixels wide.
QIcon TreeIcon(int image);

void SetItemData(QTreeWidgetItem& item, const ItemData& data);
std::optional<ItemData> GetItemData(const QTreeWidgetItem* item);
// The item's data, then its parents', up to the root.
std::vector<ItemData> ItemChain(const QTreeWidgetItem* item);
int ItemImage(const QTreeWidgetItem& item);
void SetItemImage(QTreeWidgetItem& item, int image);
// Inserts node and its children under parent (the tree's root when null).
QTreeWidgetItem* InsertNode(QTreeWidget& tree, QTreeWidgetItem* parent, const TreeNode& node);

// Gives each device item of instance device the image, where it differs.
void SetDeviceImage(QTreeWidget& tree, uint32_t device, int image);
// The device items of the tree, in tree order.
std::vector<QTreeWidgetItem*> DeviceItems(QTreeWidget& tree);

} // namespace dmq::browser
