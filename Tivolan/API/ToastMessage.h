#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUuid>

// A transient message that view models publish and the toast overlay shows over any screen.
struct ToastMessage {
  Q_GADGET
  Q_PROPERTY(QUuid id MEMBER id CONSTANT)
  Q_PROPERTY(QString text MEMBER text CONSTANT)
  Q_PROPERTY(ToastType type MEMBER type CONSTANT)

 public:
  // Chooses the overlay's icon and colour.
  enum class ToastType {
    info,            // neutral notice
    error,           // something the user asked for failed
    success,         // something the user asked for is done
    networkWarning,  // the network changed under a running connection
    // As QML names them: QML reads only enum keys that begin with a capital.
    Info = info,
    Error = error,
    Success = success,
    NetworkWarning = networkWarning,
  };
  Q_ENUM(ToastType)

  QUuid id;
  QString text;  // already localized by the producer
  ToastType type = ToastType::info;

  // A fresh id every time, so two messages with the same text are different toasts.
  static ToastMessage make(const QString& text, ToastType type) { return {QUuid::createUuid(), text, type}; }

  bool operator==(const ToastMessage&) const = default;
};

using ToastType = ToastMessage::ToastType;

Q_DECLARE_METATYPE(ToastMessage)
