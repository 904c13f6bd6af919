#pragma once
// What every online service is made from: the provider it sends through,
// the front that answers the request pipeline, and the client context the
// services and records ask about the running client. The running client
// hands out its own (the front object's provider, the front, and
// ZaruZudiv::context()); tests pass their fixtures'.
//
// A plain bundle of references: the three outlive every service made from
// them. Main thread.
class OFProvider;
class OFClientFront;
class OFClientContext;

struct OFServiceParts {
    OFProvider& provider;
    OFClientFront& front;
    OFClientContext& context;
};
