#pragma once

#include <QObject>
#include <QUrl>

// The application notifications that opened URLs become. Each carries the opened URL. The
// composition root connects the flows that own them (payment return and account-deletion return:
// the start-up wiring; sign-in callback: the sign-in view model).
class AppNotifications : public QObject {
  Q_OBJECT

 public:
  static constexpr auto payReturnName = "tivolan.payReturn";
  static constexpr auto thirdPartyAuthCallbackName = "tivolan.thirdPartyAuthCallback";
  static constexpr auto accountDeleteReturnName = "tivolan.accountDeleteReturn";

  using QObject::QObject;
  Q_DISABLE_COPY_MOVE(AppNotifications)

 signals:
  void payReturn(const QUrl& url);
  void thirdPartyAuthCallback(const QUrl& url);
  void accountDeleteReturn(const QUrl& url);
};
