#pragma once
// Callbacks that the ad manager holds until the channel host answers. Copies share one
// identity, so a pending action is recognised when it is registered again. A callback bound
// to a component is dropped once that component is gone: it then reads as empty and runs
// nothing, so an answer that comes after a scene reload touches nothing that has gone.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/core/Component.h"

namespace cr {

template <class... Args>
class Callback {
public:
    Callback() = default;

    template <class F>
    requires std::is_invocable_v<F&, Args...> &&(!std::is_same_v<std::decay_t<F>, Callback>)Callback(F fn)
        : state(std::make_shared<const State>(State{std::move(fn), {}, false})) {}

    template <class F>
    requires std::is_invocable_v<F&, Args...> Callback(Component& owner, F fn)
        : state(std::make_shared<const State>(State{std::move(fn), &owner, true})) {}

    explicit operator bool() const { return state && state->fn && (!state->bound || state->owner); }
    void operator()(Args... args) const {
        if (*this) state->fn(std::move(args)...);
    }
    friend bool operator==(const Callback& a, const Callback& b) { return a.state == b.state; }

private:
    struct State {
        std::function<void(Args...)> fn;
        Ref<Component> owner;
        bool bound;
    };
    std::shared_ptr<const State> state;
};

using Action = Callback<>;
// Receives a text, or none (std::nullopt) when there is nothing to hand over.
using TextAction = Callback<std::optional<std::string>>;

} // namespace cr
