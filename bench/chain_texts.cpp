/*
 * Builds, as plain strings assembled line by line with two-space YAML indentation, the chain texts
 * and the bash script that the benchmarks hand to korvel.
 */
#include "chain_texts.hpp"

namespace korvel::bench {

std::string realistic_chain_text(int steps) {
    std::string text =
        "name: nightly build\ntimeout: 3600\nparameters:\n  start: {type: int, value: 0}\n"
        "  rel: {value: \"1.4\"}\nsteps:\n";
    for (int i = 0; i < steps; ++i) {
        const std::string n = std::to_string(i);
        // Step 0 reads the parameter start, and step i reads step i-1's output n, so every step
        // depends on the one before it.
        const std::string previous =
            i == 0 ? "parameters.start" : "steps.s" + std::to_string(i - 1) + ".outputs.n";
        // Odd steps get the extra input r and output t: with steps=4, s1 and s3 are tagged.
        const bool tagged = i % 2 == 1;
        text += "  s" + n + ":\n    name: part " + n + "\n    type: bash\n    inputs:\n";
        text += "      n: {ref: " + previous + "}\n";
        if (tagged) {
            text += "      r: {ref: parameters.rel}\n";
        }
        text += "    script: |\n      x={{ inputs.n }}\n";
        text += tagged ? "      echo \"n=$((x + 1)) s" + n + "={{ inputs.r }}\"\n"
                       : "      echo \"n=$((x + 1))\"\n";
        text += "    outputs:\n      n: {pattern: 'n=(\\d+)'}\n";
        if (tagged) {
            // The step number sits inside this pattern, so each tagged step's pattern is distinct,
            // while output n's pattern is shared by all steps.
            text += "      t: {pattern: 's" + n + "=(\\S+)'}\n";
        }
    }
    return text;
}

std::string relay_chain_text(int steps) {
    std::string text = "name: relay\nsteps:\n";
    for (int i = 0; i < steps; ++i) {
        text += "  step_" + std::to_string(i) + ":\n    type: bash\n";
        // Step 0 prints value=1 and each later step adds one, so with steps=200 the last step
        // prints value=200.
        if (i == 0) {
            text += "    script: echo \"value=1\"\n";
        } else {
            text += "    inputs:\n      prev: {ref: steps.step_" + std::to_string(i - 1) +
                    ".outputs.value}\n"
                    "    script: echo \"value=$(( {{ inputs.prev }} + 1 ))\"\n";
        }
        text += "    outputs:\n      value: {pattern: 'value=(\\d+)'}\n";
    }
    return text;
}

std::string relay_bash_loop_text(int steps) {
    // The loop starts from 0 and adds one per pass, so with steps=200 it prints value=200,
    // matching the chain's last step.
    return "dir=$1\nvalue=0\nfor ((i = 0; i < " + std::to_string(steps) +
           "; i++)); do\n"
           "    printf 'echo \"value=$(( %s + 1 ))\"\\n' \"$value\" > \"$dir/step.sh\"\n"
           "    out=$(bash \"$dir/step.sh\")\n"
           "    [[ $out =~ value=([0-9]+) ]] && value=${BASH_REMATCH[1]}\n"
           "done\n"
           "echo \"value=$value\"\n";
}

}  // namespace korvel::bench
