#pragma once

#include "API/InviteCodeResponse.h"
#include "API/InviteOverviewResponse.h"
#include "API/OKResponse.h"

#include <qcoro/qcorotask.h>
#include <QString>

// The three invite endpoints. Unsigned calls with the session token as bearer. Failures: APIError
// for failed replies, NetworkError for transport failures, DecodingError for a success body that
// is not the expected model.
class InviteServiceProtocol {
 public:
  virtual ~InviteServiceProtocol() = default;

  // Binds a friend's code to the signed-in account.
  virtual QCoro::Task<OKResponse> bindInvite(QString code, QString token) = 0;
  virtual QCoro::Task<InviteOverviewResponse> inviteOverview(QString token) = 0;
  // Makes a new own code.
  virtual QCoro::Task<InviteCodeResponse> generateInviteCode(QString token) = 0;
};
