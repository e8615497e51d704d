/*
 * Renders an error's kind and payload into user text once, at construction, so that the noexcept
 * what() only returns a pointer into the stored UTF-8 copy.
 */
#include "Connection/VeskProcessError.h"

VeskProcessError::VeskProcessError(Kind kind, QString payload, QString line)
    : m_kind(kind), m_payload(std::move(payload)), m_line(std::move(line)) {
  // A refusal is set after this has run, so it never shows in the text.
  m_what = localizedDescription().toStdString();
}

QString VeskProcessError::localizedDescription() const {
  switch (m_kind) {
    case Kind::launchFailed: return QStringLiteral("启动 vesk-client 失败: ") + m_payload;
    case Kind::proxySetupFailed: return QStringLiteral("系统代理设置失败: ") + m_payload;
    case Kind::egressCheckFailed: return QStringLiteral("出口判据未通过: ") + m_payload;
    case Kind::portNotFound: return QStringLiteral("找不到可用端口 (1080-1179)");
    case Kind::noNetworkService: return QStringLiteral("未找到可用的网络服务");
    case Kind::binaryNotFound: return QStringLiteral("找不到 vesk-client 二进制文件");
  }
  return {};
}
