/*
 * Fetches the node list through the shared API client and decodes it under two bounds: replyLimit
 * on the request, then maxNodes on the decoded list.
 */
#include "API/NodeService.h"

#include "API/APIClient.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcNodeService, "tivolan.api.nodes")
}  // namespace

NodeService::NodeService(std::shared_ptr<APIClient> apiClient) : m_apiClient(std::move(apiClient)) {}

QCoro::Task<EndpointsResponse> NodeService::getEndpoints(QString token) {
  const QByteArray body = co_await m_apiClient->request(QStringLiteral("GET"), QStringLiteral("/endpoints"),
                                                        std::nullopt, std::move(token), true, replyLimit);
  std::size_t listed = 0;
  EndpointsResponse reply = EndpointsResponse::decodeCapped(body, maxNodes, listed);
  // Strictly greater: 2000 listed nodes pass silently, 2001 log the warning.
  if (listed > maxNodes)
    qCWarning(lcNodeService) << "the node list holds" << listed << "nodes; keeping the first" << maxNodes;
  co_return reply;
}
