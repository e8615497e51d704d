#pragma once

#include <QAbstractListModel>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <vector>

// Turns the rows of a list model into `target` with few model signals: rows whose key left are
// removed first (one signal per run of neighbours), then a row whose key stays at its place is
// updated, a key found further down is moved up and a run of new keys is inserted at once. Keys
// are expected unique. Lists of thousands of rows are updated many times while latencies come in,
// so everything but the moves is linear.
// The model passes its own begin/end calls because they are protected.
template <typename Row, typename Target, typename Key = QUuid>
struct InPlaceListUpdate {
  std::function<Key(const Row&)> rowKey;
  std::function<Key(const Target&)> targetKey;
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
    QSet<Key> wanted;
    wanted.reserve(static_cast<qsizetype>(target.size()));
    for (const Target& t : target) wanted.insert(targetKey(t));
    for (std::size_t end = rows.size(); end > 0;) {
      if (wanted.contains(rowKey(rows[end - 1]))) {
        --end;
        continue;
      }
      std::size_t first = end - 1;
      while (first > 0 && !wanted.contains(rowKey(rows[first - 1]))) --first;
      eraseRows(rows, first, end);
      end = first;
    }
    QSet<Key> present;
    present.reserve(static_cast<qsizetype>(rows.size()));
    for (const Row& row : rows) present.insert(rowKey(row));

    for (std::size_t i = 0; i < target.size(); ++i) {
      const Key key = targetKey(target[i]);
      if (i < rows.size() && rowKey(rows[i]) == key) {
        update(i, target[i]);
        continue;
      }
      const auto found = present.contains(key)
                             ? std::find_if(rows.begin() + static_cast<std::ptrdiff_t>(std::min(i, rows.size())),
                                            rows.end(), [&](const Row& row) { return rowKey(row) == key; })
                             : rows.end();
      if (found != rows.end()) {
        const auto from = static_cast<std::size_t>(found - rows.begin());
        if (beginMove(static_cast<int>(from), static_cast<int>(i))) {
          std::rotate(rows.begin() + static_cast<std::ptrdiff_t>(i), found, found + 1);
          endMove();
        }
        update(i, target[i]);
        continue;
      }
      std::size_t last = i;
      while (last + 1 < target.size() && !present.contains(targetKey(target[last + 1]))) ++last;
      std::vector<Row> made;
      made.reserve(last - i + 1);
      for (std::size_t k = i; k <= last; ++k) made.push_back(makeRow(target[k]));
      const std::size_t at = std::min(i, rows.size());
      beginInsert(static_cast<int>(at), static_cast<int>(at + made.size()) - 1);
      rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(made.begin()),
                  std::make_move_iterator(made.end()));
      endInsert();
      i = last;
    }
    if (rows.size() > target.size()) eraseRows(rows, target.size(), rows.size());
  }

 private:
  void eraseRows(std::vector<Row>& rows, std::size_t first, std::size_t end) const {
    beginRemove(static_cast<int>(first), static_cast<int>(end) - 1);
    for (std::size_t k = first; k < end; ++k) dropRow(rows[k]);
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(first), rows.begin() + static_cast<std::ptrdiff_t>(end));
    endRemove();
  }
};

// A list model that applies new lists with InPlaceListUpdate: `update` says how rows are keyed,
// made, updated and dropped; the model signals are wired here.
class InPlaceListModel : public QAbstractListModel {
 protected:
  using QAbstractListModel::QAbstractListModel;

  template <typename Row, typename Target, typename Key>
  void applyInPlace(std::vector<Row>& rows, const std::vector<Target>& target,
                    InPlaceListUpdate<Row, Target, Key> update) {
    update.beginInsert = [this](int first, int last) { beginInsertRows({}, first, last); };
    update.endInsert = [this] { endInsertRows(); };
    update.beginRemove = [this](int first, int last) { beginRemoveRows({}, first, last); };
    update.endRemove = [this] { endRemoveRows(); };
    update.beginMove = [this](int from, int to) { return beginMoveRows({}, from, from, {}, to); };
    update.endMove = [this] { endMoveRows(); };
    update.apply(rows, target);
  }
};
