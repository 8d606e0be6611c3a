/*
 * Keeps one message and its deadline in statics that post() writes and each Notice reads in
 * update(), so a bar created after the post still shows it.
 */
#include "menus/Notice.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace cr {

std::string Notice::message;
double Notice::until = 0;
CASEROLL_RESET([] {
    Notice::message.clear();
    Notice::until = 0;
});

void Notice::describe(Describe<Notice>& d) { d.field("label", &Notice::label); }
CASEROLL_COMPONENT(Notice);

void Notice::post(std::string text) {
    message = std::move(text);
    // A later post replaces the message and starts the 2.5 seconds again.
    until = Engine::current().time().unscaledTime + seconds;
}

void Notice::start() { update(); }

void Notice::update() {
    bool on = !message.empty() && Engine::current().time().unscaledTime < until;
    if (label) {
        if (on) label->text = message;
        label->object().setActive(on);
    }
}

} // namespace cr
