/*
 * Converts the tray and menu structures to and from D-Bus arguments and registers them with Qt's
 * type system. Each structure has a writing and a reading operator that take its fields in the
 * same order; that order is the wire format, so the two must change together. Lists need no
 * operators here, as Qt builds them from those of their elements. The menu layout is the recursive
 * one, nesting through variants. registerTrayDBusTypes() has to run first, because the bus finds
 * the operators through that registration.
 */
#include "Platform/desktop/TrayDBusTypes.h"

#include <QDBusMetaType>

#include <mutex>

// Qt derives a type's signature by running its writing operator on a default value, so the kinds
// and order of the streamed fields must not depend on the content.
QDBusArgument& operator<<(QDBusArgument& argument, const TrayIconPixmap& pixmap) {
  argument.beginStructure();
  // argb holds 4 bytes per pixel: a 22 by 22 picture carries 22 * 22 * 4 = 1936 bytes.
  argument << pixmap.width << pixmap.height << pixmap.argb;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, TrayIconPixmap& pixmap) {
  argument.beginStructure();
  argument >> pixmap.width >> pixmap.height >> pixmap.argb;
  argument.endStructure();
  return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const TrayToolTip& toolTip) {
  argument.beginStructure();
  // The icon list goes through the TrayIconPixmap operator; an empty one still takes its place as
  // an empty array.
  argument << toolTip.iconName << toolTip.icon << toolTip.title << toolTip.text;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, TrayToolTip& toolTip) {
  argument.beginStructure();
  argument >> toolTip.iconName >> toolTip.icon >> toolTip.title >> toolTip.text;
  argument.endStructure();
  return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item) {
  argument.beginStructure();
  argument << item.id << item.properties;
  // The protocol nests children as variants ("av"), so a layout of any depth has one signature.
  argument.beginArray(QMetaType::fromType<QDBusVariant>());
  // Writing the variant runs this same operator on the child, so the recursion ends at items
  // without children. Those write an empty array, which still has a type because the element type
  // was named when it was opened.
  for (const DBusMenuLayoutItem& child : item.children) argument << QDBusVariant(QVariant::fromValue(child));
  argument.endArray();
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item) {
  argument.beginStructure();
  argument >> item.id >> item.properties;
  // Children are appended below, so an item that is read into twice would otherwise keep its old
  // ones.
  item.children.clear();
  argument.beginArray();
  while (!argument.atEnd()) {
    QDBusVariant child;
    argument >> child;
    // The variant holds the child still encoded; qdbus_cast decodes it with this same operator,
    // one level of the menu per call.
    item.children.append(qdbus_cast<DBusMenuLayoutItem>(child.variant()));
  }
  argument.endArray();
  argument.endStructure();
  return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item) {
  argument.beginStructure();
  // Each value in the map travels as a variant, so texts, numbers and flags can share it.
  argument << item.id << item.properties;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item) {
  argument.beginStructure();
  argument >> item.id >> item.properties;
  argument.endStructure();
  return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemPropertyNames& item) {
  argument.beginStructure();
  argument << item.id << item.names;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemPropertyNames& item) {
  argument.beginStructure();
  argument >> item.id >> item.names;
  argument.endStructure();
  return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event) {
  argument.beginStructure();
  // data is already a QDBusVariant, so it is written as a variant whatever it holds and the
  // signature stays the same.
  argument << event.id << event.eventId << event.data << event.timestamp;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event) {
  argument.beginStructure();
  argument >> event.id >> event.eventId >> event.data >> event.timestamp;
  argument.endStructure();
  return argument;
}

void registerTrayDBusTypes() {
  static std::once_flag once;
  // Later calls return without registering again, and a call made at the same time on another
  // thread waits until the first has finished.
  std::call_once(once, [] {
    qDBusRegisterMetaType<TrayIconPixmap>();
    qDBusRegisterMetaType<TrayIconPixmaps>();
    qDBusRegisterMetaType<TrayToolTip>();
    qDBusRegisterMetaType<DBusMenuLayoutItem>();
    qDBusRegisterMetaType<DBusMenuItemProperties>();
    qDBusRegisterMetaType<DBusMenuItemPropertiesList>();
    qDBusRegisterMetaType<DBusMenuItemPropertyNames>();
    qDBusRegisterMetaType<DBusMenuItemPropertyNamesList>();
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<DBusMenuEvents>();
    // Signatures in the exported classes spell the lists by these names; the bus looks them up so.
    qRegisterMetaType<TrayIconPixmaps>("TrayIconPixmaps");
    qRegisterMetaType<DBusMenuItemPropertiesList>("DBusMenuItemPropertiesList");
    qRegisterMetaType<DBusMenuItemPropertyNamesList>("DBusMenuItemPropertyNamesList");
    qRegisterMetaType<DBusMenuEvents>("DBusMenuEvents");
  });
}
