#pragma once

#include "Sharing/PosterService.h"

#include <functional>
#include <memory>
#include <utility>

// Passes every call on to another poster service, and calls `handedOver` the moment a fetch hands
// its bytes to the caller: a test can then tell what the caller does with the bytes (decoding
// them) apart from what the fetch did.
class HandoverPosterService final : public PosterServiceProtocol {
 public:
  HandoverPosterService(std::shared_ptr<PosterServiceProtocol> inner, std::function<void()> handedOver)
      : m_inner(std::move(inner)), m_handedOver(std::move(handedOver)) {}

  QCoro::Task<QByteArray> fetchPoster(QString code, QString variant, QString lang, bool preview,
                                      std::optional<QString> token) override {
    auto fetch = m_inner->fetchPoster(std::move(code), std::move(variant), std::move(lang), preview, std::move(token));
    QByteArray bytes = co_await fetch;
    m_handedOver();
    co_return bytes;
  }
  QCoro::Task<> forget(QString code, QString variant, QString lang, bool preview) override {
    return m_inner->forget(std::move(code), std::move(variant), std::move(lang), preview);
  }

 private:
  std::shared_ptr<PosterServiceProtocol> m_inner;
  std::function<void()> m_handedOver;
};
