#pragma once

#include "API/TicketResponse.h"

#include <qcoro/qcorotask.h>
#include <QString>

// The web page that a one-time ticket opens.
enum class TicketScene { purchase, delete_ };

// "purchase" or "delete", as the service names the scenes.
const char* wireName(TicketScene scene);

class TicketServiceProtocol {
 public:
  virtual ~TicketServiceProtocol() = default;

  virtual QCoro::Task<TicketResponse> getTicket(QString token, QString returnScheme, TicketScene scene) = 0;
};
