#pragma once
#include <array>
#include <span>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"

namespace cr {

// Shows its object in one language only, checked again whenever the object is enabled, so an
// object that other code shows hides itself again in the other language.
class Chinese_show : public Component {
public:
    static constexpr const char* typeName = "Chinese_show";
    static void describe(Describe<Chinese_show>& d);

    enum class showType : int32_t { chinese_show = 0, english_show = 1 };
    showType chinaShow = showType::chinese_show;

    void start() override { showorhide(); }
    void onEnable() override { showorhide(); }
    void showorhide();
};

constexpr std::array<std::string_view, 2> showTypeNames{"chinese_show", "english_show"};
inline std::span<const std::string_view> enumNames(Chinese_show::showType) { return showTypeNames; }

} // namespace cr
