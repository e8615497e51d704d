/*
 * Sends the invite requests through the shared API client and decodes each reply into its response
 * type. Each method is a coroutine that suspends until the reply is there. Nothing is caught here,
 * so an exception from the request or the decoding reaches whoever awaits the task.
 */
#include "Sharing/InviteService.h"

#include "API/APIClient.h"
#include "API/JsonFields.h"

InviteService::InviteService(std::shared_ptr<APIClient> apiClient) : m_apiClient(std::move(apiClient)) {}

// Code and token are taken by value so that they live in the coroutine's frame; references could
// dangle once it suspends.
QCoro::Task<OKResponse> InviteService::bindInvite(QString code, QString token) {
  const nlohmann::json body = {{"invite_code", code.toStdString()}};
  const QByteArray reply = co_await m_apiClient->request(QStringLiteral("POST"), QStringLiteral("/invite/bind"), body,
                                                         std::move(token), false);
  co_return JsonFields::decodeReply<OKResponse>(reply);
}

QCoro::Task<InviteOverviewResponse> InviteService::inviteOverview(QString token) {
  const QByteArray reply = co_await m_apiClient->request(QStringLiteral("GET"), QStringLiteral("/invite"), std::nullopt,
                                                         std::move(token), false);
  co_return JsonFields::decodeReply<InviteOverviewResponse>(reply);
}

QCoro::Task<InviteCodeResponse> InviteService::generateInviteCode(QString token) {
  const QByteArray reply = co_await m_apiClient->request(QStringLiteral("POST"), QStringLiteral("/invite/codes"),
                                                         std::nullopt, std::move(token), false);
  co_return JsonFields::decodeReply<InviteCodeResponse>(reply);
}
