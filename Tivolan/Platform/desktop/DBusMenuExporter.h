#pragma once

#include "Platform/SystemTray.h"
#include "Platform/desktop/TrayDBusTypes.h"

#include <QDBusContext>
#include <QObject>

// The tray icon's menu as the desktop's tray host reads it over the bus (com.canonical.dbusmenu,
// version 3): the state (disabled), a separator, "open" and "quit". The host draws it, so the app
// needs no widgets. Callers choose nothing but which of these four fixed items they mean; only
// "clicked" on open or quit does anything, and that runs on the main thread after the reply.
class DBusMenuExporter final : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
  Q_PROPERTY(uint Version READ version)
  Q_PROPERTY(QString TextDirection READ textDirection)
  Q_PROPERTY(QString Status READ status)
  Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

 public:
  enum ItemId : int { root = 0, stateItem = 1, separatorItem = 2, openItem = 3, quitItem = 4 };

  DBusMenuExporter(const SystemTray::Texts& texts, SystemTray::Actions actions, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(DBusMenuExporter)

  // Tells the host about the labels that changed, so an open menu shows the new ones.
  void setTexts(const SystemTray::Texts& texts);

  uint version() const { return 3; }
  QString textDirection() const;
  QString status() const { return QStringLiteral("normal"); }
  QStringList iconThemePath() const { return {}; }

  Q_SCRIPTABLE uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                              DBusMenuLayoutItem& layout);
  Q_SCRIPTABLE DBusMenuItemPropertiesList GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
  Q_SCRIPTABLE QDBusVariant GetProperty(int id, const QString& name);
  Q_SCRIPTABLE void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
  Q_SCRIPTABLE QList<int> EventGroup(const DBusMenuEvents& events);
  Q_SCRIPTABLE bool AboutToShow(int id);
  Q_SCRIPTABLE QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

 signals:
  Q_SCRIPTABLE void LayoutUpdated(uint revision, int parent);
  Q_SCRIPTABLE void ItemsPropertiesUpdated(const DBusMenuItemPropertiesList& updatedProps,
                                           const DBusMenuItemPropertyNamesList& removedProps);

 private:
  static bool known(int id) { return id >= root && id <= quitItem; }
  QVariantMap properties(int id, const QStringList& names) const;
  DBusMenuLayoutItem layoutOf(int id, int depth, const QStringList& names) const;
  // Whether the event names a known item; runs the item's action for "clicked".
  bool handle(int id, const QString& eventId);
  void unknownId(int id);

  SystemTray::Texts m_texts;
  SystemTray::Actions m_actions;
  uint m_revision = 1;
};
