/*
 * Keeps one message and its end time in the engine's shared state; post overwrites both, and each
 * bar's update reads them to show or hide its label.
 */
#include "services/Notice.h"

#include "platform/core/Object.h"

namespace cr {

void Notice::describe(Describe<Notice>& d) { d.field("label", &Notice::label); }
CASEROLL_COMPONENT(Notice);

void Notice::post(Engine& e, std::string text) {
    Shared& s = shared(e);
    s.message = std::move(text);
    s.until = e.time().unscaledTime + seconds;
}

// Sets the label at once, without waiting for the next update.
void Notice::start() { update(); }

void Notice::update() {
    const Shared& s = shared(engine());
    bool on = !s.message.empty() && engine().time().unscaledTime < s.until;
    if (label) {
        if (on) label->text = s.message;
        label->object().setActive(on);
    }
}

} // namespace cr
