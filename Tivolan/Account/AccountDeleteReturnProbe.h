#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include <memory>

class UserServiceProtocol;

// What the account looks like when the deletion page sends the user back.
struct AccountDeleteReturnOutcome {
  enum class Kind {
    active,   // the account exists in normal standing: stay signed in
    logout,   // gone, not in normal standing, or the session is refused: sign out (reason says why)
    unknown,  // the answer shows neither
  };
  Kind kind = Kind::unknown;
  QString reason;  // only for logout

  bool operator==(const AccountDeleteReturnOutcome&) const = default;
};

class AccountDeleteReturnProbing {
 public:
  virtual ~AccountDeleteReturnProbing() = default;
  // Never throws.
  virtual QCoro::Task<AccountDeleteReturnOutcome> probe(QString token) = 0;
};

class AccountDeleteReturnProbe final : public AccountDeleteReturnProbing {
 public:
  explicit AccountDeleteReturnProbe(std::shared_ptr<UserServiceProtocol> userService);
  QCoro::Task<AccountDeleteReturnOutcome> probe(QString token) override;

 private:
  std::shared_ptr<UserServiceProtocol> m_userService;
};
