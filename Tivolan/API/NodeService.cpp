#include "API/NodeService.h"

#include "API/APIClient.h"
#include "API/JsonFields.h"

NodeService::NodeService(std::shared_ptr<APIClient> apiClient) : m_apiClient(std::move(apiClient)) {}

QCoro::Task<EndpointsResponse> NodeService::getEndpoints(QString token) {
  const QByteArray body = co_await m_apiClient->request(QStringLiteral("GET"), QStringLiteral("/endpoints"),
                                                        std::nullopt, std::move(token), true);
  co_return JsonFields::decodeReply<EndpointsResponse>(body);
}
