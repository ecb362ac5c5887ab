// Small framework objects for the tests: a bare object outside any application
// and an object of a property-set class owned through its application.
#pragma once

#include "kvcommon/named_object.h"

// Its own owner without an "App" object behind it: exercises the table alone.
class BareObject : public CNamedObject {
public:
    explicit BareObject(const char* className = "PrsDb") : CNamedObject(0, className, true) {}
    void Dump() override { CNamedObject::Dump(); }
};

class PrsObject : public CNamedObject {
public:
    explicit PrsObject(RtHandle app, const char* className = "PrsOb") : CNamedObject(app, className, false) {}
    void Dump() override { CNamedObject::Dump(); }
};
