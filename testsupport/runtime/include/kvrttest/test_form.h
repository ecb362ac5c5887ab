// A form as the tests need one: the run-time's form part with nothing of a
// window behind it, which destroys the streams and controls it holds with
// itself (as a form of the control binding does).
#pragma once

#include <string>

#include "rt_form_base.h"
#include "rt_registry.h"

namespace rttest {

class TestFormBase : public CRtFormBase {
public:
    TestFormBase() { SetTypeText(kKindForm); }
    void Destroy() override {
        std::string position;
        while (CRtObject* s = streams.NextAt(&position)) {
            streams.Remove(position.c_str());
            position.clear();
            s->Destroy();
        }
        while (CRtObject* c = controls.NextAt(&position)) {
            controls.Remove(position.c_str());
            position.clear();
            c->Destroy();
        }
        Unregister();
        OnDestroy();
        delete this;
    }
    void Dump(std::ostream*, int16_t) override {}

protected:
    // Called as the form goes, for fixtures that count what was destroyed.
    virtual void OnDestroy() {}
};

}  // namespace rttest
