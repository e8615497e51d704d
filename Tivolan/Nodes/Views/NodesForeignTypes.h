#pragma once

#include "Nodes/GroupedServerListModel.h"
#include "Nodes/NodeListViewModel.h"
#include "Nodes/ServerGroupListModel.h"
#include "Nodes/ServerListModel.h"

#include <QtQml/qqml.h>

// The node list models by name in QML, so views can type their properties and fakes can make them.
struct ServerListModelForeign {
  Q_GADGET
  QML_FOREIGN(ServerListModel)
  QML_NAMED_ELEMENT(ServerListModel)
};

struct ServerGroupListModelForeign {
  Q_GADGET
  QML_FOREIGN(ServerGroupListModel)
  QML_NAMED_ELEMENT(ServerGroupListModel)
};

struct GroupedServerListModelForeign {
  Q_GADGET
  QML_FOREIGN(GroupedServerListModel)
  QML_NAMED_ELEMENT(GroupedServerListModel)
};

// The node list's view model, known to QML by name; made by the composition root only.
struct NodeListViewModelForeign {
  Q_GADGET
  QML_FOREIGN(NodeListViewModel)
  QML_NAMED_ELEMENT(NodeListViewModel)
  QML_UNCREATABLE("made once by the composition root")
};
