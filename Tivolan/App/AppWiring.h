#pragma once

class NetworkNoticeViewModel;
class NodeListViewModel;
class SingleInstanceChannel;
class TivolanApp;
class VPNManager;
class VPNViewModel;

// Every reaction of one part of the app to another, in one place: the parts announce with signals
// and this file connects each to its reactions, grouped by event. The composition root calls
// connectParts() once, after it has built every long-lived object and before any window comes on
// screen, so an event that arrives early (a URL on the command line) already finds its observers.
// Reactions to one event run in the order they are connected here.
namespace AppWiring {

void connectParts(TivolanApp& app);
// Later launches of the app hand their URLs to this one through the channel.
void connectLaterLaunches(TivolanApp& app, SingleInstanceChannel& channel);
// The connection manager, the connection view model, the node list and the network notices, among
// themselves (part of connectParts; in a file of its own, so tests of these four can wire them as
// the app does without the rest of the app).
void connectConnectionParts(VPNManager& manager, VPNViewModel& vpn, NodeListViewModel& nodes,
                            NetworkNoticeViewModel& network);

}  // namespace AppWiring
