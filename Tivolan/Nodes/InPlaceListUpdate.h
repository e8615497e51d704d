#pragma once

#include <QAbstractListModel>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

// Turns the rows of a list model into `target` with few model signals: rows whose key left are
// removed first, then a row whose key stays at its place is updated, a key found further down is
// moved up and a new key is inserted. Keys are expected unique.
// The model passes its own begin/end calls because they are protected.
template <typename Row, typename Target>
struct InPlaceListUpdate {
  std::function<bool(const Row&, const Target&)> sameKey;
  std::function<Row(const Target&)> makeRow;
  // Updates row `index` to `target`, reporting what changed itself.
  std::function<void(std::size_t index, const Target&)> update;
  std::function<void(Row&)> dropRow = [](Row&) {};

  std::function<void(int first, int last)> beginInsert;
  std::function<void()> endInsert;
  std::function<void(int first, int last)> beginRemove;
  std::function<void()> endRemove;
  std::function<bool(int from, int to)> beginMove;  // moves row `from` to sit before row `to`
  std::function<void()> endMove;

  void apply(std::vector<Row>& rows, const std::vector<Target>& target) const {
    for (std::size_t i = rows.size(); i-- > 0;) {
      const bool kept = std::any_of(target.begin(), target.end(), [&](const Target& t) { return sameKey(rows[i], t); });
      if (kept) continue;
      beginRemove(static_cast<int>(i), static_cast<int>(i));
      dropRow(rows[i]);
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
      endRemove();
    }
    for (std::size_t i = 0; i < target.size(); ++i) {
      if (i < rows.size() && sameKey(rows[i], target[i])) {
        update(i, target[i]);
        continue;
      }
      auto found = std::find_if(rows.begin() + static_cast<std::ptrdiff_t>(std::min(i, rows.size())), rows.end(),
                                [&](const Row& row) { return sameKey(row, target[i]); });
      if (found != rows.end()) {
        const auto from = static_cast<std::size_t>(found - rows.begin());
        if (beginMove(static_cast<int>(from), static_cast<int>(i))) {
          std::rotate(rows.begin() + static_cast<std::ptrdiff_t>(i), found, found + 1);
          endMove();
        }
        update(i, target[i]);
        continue;
      }
      beginInsert(static_cast<int>(i), static_cast<int>(i));
      rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i), makeRow(target[i]));
      endInsert();
    }
    if (rows.size() > target.size()) {
      beginRemove(static_cast<int>(target.size()), static_cast<int>(rows.size()) - 1);
      for (auto it = rows.begin() + static_cast<std::ptrdiff_t>(target.size()); it != rows.end(); ++it) dropRow(*it);
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(target.size()), rows.end());
      endRemove();
    }
  }
};

// A list model that applies new lists with InPlaceListUpdate: `update` says how rows are keyed,
// made, updated and dropped; the model signals are wired here.
class InPlaceListModel : public QAbstractListModel {
 protected:
  using QAbstractListModel::QAbstractListModel;

  template <typename Row, typename Target>
  void applyInPlace(std::vector<Row>& rows, const std::vector<Target>& target, InPlaceListUpdate<Row, Target> update) {
    update.beginInsert = [this](int first, int last) { beginInsertRows({}, first, last); };
    update.endInsert = [this] { endInsertRows(); };
    update.beginRemove = [this](int first, int last) { beginRemoveRows({}, first, last); };
    update.endRemove = [this] { endRemoveRows(); };
    update.beginMove = [this](int from, int to) { return beginMoveRows({}, from, from, {}, to); };
    update.endMove = [this] { endMoveRows(); };
    update.apply(rows, target);
  }
};
