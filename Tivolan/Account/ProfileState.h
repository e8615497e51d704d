#pragma once

#include <QObject>
#include <QString>

// The profile tab's sign-in and membership state.
struct ProfileState {
  Q_GADGET

 public:
  enum Value {
    // No session, or the stored session was not accepted.
    notLoggedIn,
    // Signed in; no active membership reported, or the membership is not loaded yet.
    loggedInNoSubscription,
    // Signed in with an active membership reported.
    loggedInSubscribed,
    // The same states as QML names them: QML reads only enum keys that begin with a capital.
    NotLoggedIn = notLoggedIn,
    LoggedInNoSubscription = loggedInNoSubscription,
    LoggedInSubscribed = loggedInSubscribed,
  };
  Q_ENUM(Value)
};

// The profile tab's short messages; the root view shows text(value) for five seconds.
struct ProfileToast {
  Q_GADGET

 public:
  enum Value { copyID, passwordSet, passwordChanged, inviteLinkUnavailable };
  Q_ENUM(Value)

  static QString text(Value toast);
};
