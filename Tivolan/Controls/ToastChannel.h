#pragma once

#include "API/ToastMessage.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <chrono>
#include <list>
#include <memory>
#include <optional>

class Clock;
class ClockTimer;

// The toasts the app shows by name, declared once: X(name, text key, type). The others come with a
// text made where they arise (a form's error, the service's message).
#define TIVOLAN_APP_TOASTS(X)                                          \
  X(sessionExpired, QT_TRID_NOOP("authVM.sessionExpired"), error)      \
  X(paymentSucceeded, QT_TRID_NOOP("payReturn.success"), success)      \
  X(paymentFailed, QT_TRID_NOOP("payReturn.failed"), error)            \
  X(inviteCodeCopied, QT_TRID_NOOP("about.inviteCodeCopied"), success) \
  X(settingsNotSaved, QT_TRID_NOOP("settings.notSaved"), error)        \
  X(proxyNotRestored, QT_TRID_NOOP("connection.proxyNotRestored"), error)

#define TIVOLAN_APP_TOAST_ENUM(name, key, type) name,
enum class AppToast { TIVOLAN_APP_TOASTS(TIVOLAN_APP_TOAST_ENUM) };
#undef TIVOLAN_APP_TOAST_ENUM

// The application's one toast over the window: every part posts into it (through the wiring) and
// the root view's toast overlay shows what it holds. A toast stays 5 s; a newer one replaces it at
// once and has its 5 s of its own. Main thread only.
class ToastChannel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ToastChannel)
  // A ToastMessage, or nothing.
  Q_PROPERTY(QVariant current READ currentForView NOTIFY currentChanged)

 public:
  static constexpr std::chrono::seconds lifetime{5};

  struct Spec {
    AppToast toast;
    const char* textKey;
    ToastType type;
  };
  static const Spec& spec(AppToast toast);

  explicit ToastChannel(Clock& clock, QObject* parent = nullptr);
  ~ToastChannel() override;

  void show(const QString& text, ToastType type);
  // In the current app language.
  void show(AppToast toast);
  // Takes the toast away now, whoever posted it.
  void clear();

  const std::optional<ToastMessage>& current() const { return m_current; }
  QVariant currentForView() const;

 signals:
  void currentChanged();

 private:
  // A toast's clearing timer is kept until a later toast prunes it, never destroyed in its own call.
  struct Clearing {
    std::unique_ptr<ClockTimer> timer;
    bool done = false;
  };

  Clock& m_clock;
  std::optional<ToastMessage> m_current;
  std::list<Clearing> m_clearings;
};
