/*
 * Applies `--set NAME=VALUE` settings to a chain's declared parameters. Each value is first typed
 * the way a plain YAML scalar would be, then checked by the parameter type's own conversion. All
 * settings are read and checked before any parameter changes, so a failure leaves `parameters` as
 * it was. Each error message ends with the list of declared parameters and their types.
 */
#include "cli/parameter_settings.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "korvel/data_type.hpp"
#include "yaml/scalar_typing.hpp"

namespace korvel::cli {
namespace {

/// `text` as a plain scalar would be read into a value of `type`, or nothing when the type
/// refuses it.
std::optional<YamlValue> read_as(DataType type, const std::string& text) {
    // String and datetime take the text untyped, so text such as '42' or 'true' stays text.
    if (type == DataType::String || type == DataType::Datetime) {
        return YamlValue{text};
    }
    const auto typed = yaml::type_scalar(text, true, "");
    if (!typed) {
        return std::nullopt;
    }
    YamlValue value;
    // A bool is kept only for a bool parameter, and a double only for a float one. Integers pass
    // for any type and are left for to_string_value to judge: `--set n=5` with n a float is typed
    // as an unsigned integer, stored as a number, and accepted by the float conversion, while with
    // n a bool it is refused there.
    if (const auto* flag = std::get_if<bool>(&*typed); flag && type == DataType::Bool) {
        value.kind = *flag;
    } else if (const auto* natural = std::get_if<std::uint64_t>(&*typed); natural) {
        value.kind = YamlNumber{*natural};
    } else if (const auto* negative = std::get_if<std::int64_t>(&*typed); negative) {
        value.kind = YamlNumber{*negative};
    } else if (const auto* real = std::get_if<double>(&*typed); real && type == DataType::Float) {
        value.kind = YamlNumber{*real};
    } else {
        return std::nullopt;
    }
    // The type's own conversion has the last word (an int beyond 64 signed bits, a bool given
    // a number).
    if (!to_string_value(type, value)) {
        return std::nullopt;
    }
    return value;
}

std::string declared_list(const OrderedMap<Parameter>& parameters) {
    if (parameters.empty()) {
        return "the chain declares no parameters";
    }
    std::string list = "declared parameters: ";
    bool first = true;
    for (const auto& [name, parameter] : parameters) {
        list += (first ? "'" : ", '") + name + "' (";
        list += data_type_keyword(parameter.type);
        list += ")";
        first = false;
    }
    return list;
}

}  // namespace

std::expected<void, std::string> apply_settings(std::span<const ParameterSetting> settings,
                                                OrderedMap<Parameter>& parameters) {
    // Values gather here first, and parameters change only once every setting has passed both
    // checks.
    std::vector<std::pair<std::string, YamlValue>> values;
    for (const ParameterSetting& setting : settings) {
        const std::string option = "--set " + setting.name + "=" + setting.value;
        const Parameter* declared = parameters.find(setting.name);
        if (declared == nullptr) {
            return std::unexpected("Parameter '" + setting.name + "' of '" + option +
                                   "' is not declared; " + declared_list(parameters));
        }
        auto value = read_as(declared->type, setting.value);
        if (!value) {
            return std::unexpected("Parameter '" + setting.name + "' is of type " +
                                   std::string(data_type_keyword(declared->type)) + ", which '" +
                                   setting.value + "' of '" + option + "' is not; " +
                                   declared_list(parameters));
        }
        // The check above guarantees that each name gathered here is declared, so the lookup below
        // finds it.
        values.emplace_back(setting.name, std::move(*value));
    }
    // Settings are applied in order, so a later setting of the same name replaces an earlier one.
    for (auto& [name, value] : values) {
        Parameter parameter = *parameters.find(name);
        parameter.value = std::move(value);
        parameters.insert_or_replace(name, std::move(parameter));
    }
    return {};
}

}  // namespace korvel::cli
