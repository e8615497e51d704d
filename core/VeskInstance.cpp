/*
 * Builds one serving instance: the dialer comes first, because the SOCKS5 server's two callbacks,
 * one for CONNECT and one for UDP ASSOCIATE, capture it and forward their requests to it.
 */
#include "VeskInstance.h"

namespace vesk {

Result<std::unique_ptr<VeskInstance>> VeskInstance::create(asio::io_context& io, const VeskDialer::Options& options,
                                                           std::vector<asio::any_io_executor> loops) {
  auto dialer = VeskDialer::New(io.get_executor(), options);
  if (!dialer) return dialer.error();
  // The constructor is private, which std::make_unique cannot reach, so the object is created with
  // new.
  std::unique_ptr<VeskInstance> instance(new VeskInstance());
  instance->dialer_ = *dialer;
  // Sessions hold the dialer, so a stopped instance's open sessions keep working.
  std::shared_ptr<VeskDialer> d = *dialer;
  instance->server_ = Socks5Server::create(
      io, [d](std::string addr, ConnectRequest req) { return d->splitDial(std::move(addr), std::move(req)); },
      [d](AssociateRequest req) {
        return d->handleAssociate(AssociateRequestView{req.control, req.client});
      },
      std::move(loops));
  return instance;
}

}  // namespace vesk
