#pragma once

class TivolanApp;

// Every reaction of one part of the app to another, in one place. The composition root calls
// connectParts() once, after it has built every long-lived object and before any window comes on
// screen, so an event that arrives early (a URL on the command line) already finds its observers.
// Reactions to one event run in the order they are connected here.
namespace AppWiring {

void connectParts(TivolanApp& app);

}  // namespace AppWiring
