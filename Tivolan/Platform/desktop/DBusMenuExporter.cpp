/*
 * Serves a fixed tray menu to a D-Bus host, built on request from the current texts. Layout and
 * property calls both take their values from properties, so they agree. New labels come in through
 * setTexts, which signals them and raises the revision that GetLayout returns. Clicks, single or
 * grouped, go through handle, which queues the matching action on the event loop.
 */
#include "Platform/desktop/DBusMenuExporter.h"

#include <QGuiApplication>
#include <QMetaObject>

namespace {

// The host takes "_" as the mark of the following letter's shortcut; a label's own "_" is doubled.
QString menuLabel(const QString& text) {
  QString label = text;
  return label.replace(QLatin1Char('_'), QStringLiteral("__"));
}

// An empty list of names asks for every property; a name the item lacks is left out without an
// error.
QVariantMap only(const QVariantMap& all, const QStringList& names) {
  if (names.isEmpty()) return all;
  QVariantMap chosen;
  for (const QString& name : names)
    if (all.contains(name)) chosen.insert(name, all.value(name));
  return chosen;
}

}  // namespace

DBusMenuExporter::DBusMenuExporter(const SystemTray::Texts& texts, SystemTray::Actions actions, QObject* parent)
    : QObject(parent), m_texts(texts), m_actions(std::move(actions)) {}

void DBusMenuExporter::setTexts(const SystemTray::Texts& texts) {
  DBusMenuItemPropertiesList changed;
  // The plain texts are compared, but the label is sent with its underscores doubled, just as
  // properties gives it.
  const auto compare = [&](ItemId id, const QString& before, const QString& after) {
    if (before != after) changed.append({id, {{QStringLiteral("label"), menuLabel(after)}}});
  };
  compare(stateItem, m_texts.status, texts.status);
  compare(openItem, m_texts.open, texts.open);
  compare(quitItem, m_texts.quit, texts.quit);
  // Stored before the signals go out, so a host that reads back at once gets the new labels.
  m_texts = texts;
  if (changed.isEmpty()) return;
  // Hosts differ in which of the two they follow: some only refresh open menus on the property
  // change, others read the layout again.
  emit ItemsPropertiesUpdated(changed, {});
  // The revision starts at 1, so the first change announces 2 and GetLayout returns 2 from then
  // on. Naming the root as parent covers the whole menu.
  emit LayoutUpdated(++m_revision, root);
}

QString DBusMenuExporter::textDirection() const {
  return QGuiApplication::isRightToLeft() ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

QVariantMap DBusMenuExporter::properties(int id, const QStringList& names) const {
  QVariantMap all;
  switch (id) {
    case root: all = {{QStringLiteral("children-display"), QStringLiteral("submenu")}}; break;
    case stateItem:
      all = {{QStringLiteral("label"), menuLabel(m_texts.status)}, {QStringLiteral("enabled"), false}};
      break;
    case separatorItem: all = {{QStringLiteral("type"), QStringLiteral("separator")}}; break;
    case openItem: all = {{QStringLiteral("label"), menuLabel(m_texts.open)}, {QStringLiteral("enabled"), true}}; break;
    case quitItem: all = {{QStringLiteral("label"), menuLabel(m_texts.quit)}, {QStringLiteral("enabled"), true}}; break;
    // An unknown id yields an empty map, which GetProperty then reports as a missing property.
    default: break;
  }
  return only(all, names);
}

// For the root, depth 1 or -1 gives all four children and depth 0 gives none. Children are built
// with depth 0 and are not the root, so the recursion ends after one level. The name filter
// applies to them too.
DBusMenuLayoutItem DBusMenuExporter::layoutOf(int id, int depth, const QStringList& names) const {
  DBusMenuLayoutItem item{id, properties(id, names), {}};
  // A depth of -1 asks for every level; the menu has only the one below the root.
  if (id == root && depth != 0)
    for (int child : {stateItem, separatorItem, openItem, quitItem}) item.children.append(layoutOf(child, 0, names));
  return item;
}

void DBusMenuExporter::unknownId(int id) {
  // An error reply needs a bus message to answer; on a direct C++ call only the caller's return
  // value tells.
  if (calledFromDBus()) sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no menu item %1").arg(id));
}

uint DBusMenuExporter::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                 DBusMenuLayoutItem& layout) {
  if (!known(parentId)) {
    unknownId(parentId);
    // On a bus call the error reply already sent takes the place of this value and of the
    // untouched layout.
    return 0;
  }
  layout = layoutOf(parentId, recursionDepth, propertyNames);
  return m_revision;
}

DBusMenuItemPropertiesList DBusMenuExporter::GetGroupProperties(const QList<int>& ids,
                                                                const QStringList& propertyNames) {
  DBusMenuItemPropertiesList found;
  // Unknown ids are skipped: a request for 1 and 9 is answered with item 1 alone.
  for (int id : ids)
    if (known(id)) found.append({id, properties(id, propertyNames)});
  return found;
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString& name) {
  const QVariantMap all = properties(id, {});
  if (!all.contains(name)) {
    if (calledFromDBus())
      sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("menu item %1 has no property %2").arg(id).arg(name));
    return QDBusVariant(QString());
  }
  return QDBusVariant(all.value(name));
}

bool DBusMenuExporter::handle(int id, const QString& eventId) {
  if (!known(id)) return false;
  // Other events on a known item count as handled, so the host gets no error for them.
  if (eventId != u"clicked") return true;
  // Stays null for the root, the state and the separator, so a click there does nothing.
  const std::function<void()>* action = nullptr;
  if (id == openItem) action = &m_actions.open;
  if (id == quitItem) action = &m_actions.quit;
  // After the reply: quitting inside the call would leave the host waiting for it.
  if (action && *action) QMetaObject::invokeMethod(this, *action, Qt::QueuedConnection);
  return true;
}

void DBusMenuExporter::Event(int id, const QString& eventId, const QDBusVariant& /*data*/, uint /*timestamp*/) {
  if (!handle(id, eventId)) unknownId(id);
}

QList<int> DBusMenuExporter::EventGroup(const DBusMenuEvents& events) {
  // A bad id is noted and the events after it still run.
  QList<int> idErrors;
  for (const DBusMenuEvent& event : events)
    if (!handle(event.id, event.eventId)) idErrors.append(event.id);
  return idErrors;
}

bool DBusMenuExporter::AboutToShow(int /*id*/) { return false; }

// The returned list would name items needing a fresh layout; idErrors goes out as the second value
// of the reply.
QList<int> DBusMenuExporter::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
  for (int id : ids)
    if (!known(id)) idErrors.append(id);
  // The layout is always current: no item needs an update before it opens.
  return {};
}
