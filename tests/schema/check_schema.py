"""Checks that schema/chain.schema.json agrees with korvel.

Every chain shown to users (examples/, docs/examples/, the YAML blocks of the guide and the
README) must validate; chains that korvel refuses must be refused by the schema too, wherever a
schema can say it; keys korvel ignores must be flagged, since catching those typos is what the
schema is for; every key must carry a one-line description for the editor to show.

Usage: check_schema.py SCHEMA KORVEL SOURCE_DIR
"""

import glob
import json
import math
import os
import re
import subprocess
import sys
import tempfile
import textwrap

import jsonschema
import yaml


class KorvelLoader(yaml.SafeLoader):
    """Reads plain scalars as korvel does: YAML 1.2 core words only (no yes/no, no dates, no
    sexagesimal numbers, no merge key), and map keys by their literal text."""

    yaml_implicit_resolvers = {}

    def flatten_mapping(self, node):
        pass

    def construct_mapping(self, node, deep=False):
        mapping = {}
        for key_node, value_node in node.value:
            key = key_node.value if isinstance(key_node, yaml.ScalarNode) else repr(key_node)
            mapping[key] = self.construct_object(value_node, deep=deep)
        return mapping


def construct_int(loader, node):
    text = loader.construct_scalar(node)
    sign = -1 if text.startswith("-") else 1
    return sign * int(text.lstrip("+-"), 0)


def construct_float(loader, node):
    text = loader.construct_scalar(node)
    special = {".inf": math.inf, ".nan": math.nan}
    unsigned = text.lstrip("+-").lower()
    value = special[unsigned] if unsigned in special else float(text.lstrip("+"))
    if text.startswith("-") and unsigned in special:
        value = -value
    # A literal too large for a double is text to korvel.
    return value if math.isfinite(value) or unsigned in special else text


def construct_bool(loader, node):
    return loader.construct_scalar(node).lower() == "true"


TAG = "tag:yaml.org,2002:"
KorvelLoader.add_implicit_resolver(TAG + "null", re.compile(r"^(?:~|null|Null|NULL|)$"), None)
KorvelLoader.add_implicit_resolver(
    TAG + "bool", re.compile(r"^(?:true|True|TRUE|false|False|FALSE)$"), None
)
KorvelLoader.add_implicit_resolver(
    TAG + "int", re.compile(r"^[-+]?(?:0x[0-9a-fA-F]+|0o[0-7]+|0b[01]+|0|[1-9][0-9]*)$"), None
)
KorvelLoader.add_implicit_resolver(
    TAG + "float",
    re.compile(
        r"^\+?(?:\.inf|\.Inf|\.INF|\.nan|\.NaN|\.NAN)$|^-(?:\.inf|\.Inf|\.INF)$"
        r"|^[-+]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][-+]?[0-9]+)?$"
    ),
    None,
)
KorvelLoader.add_constructor(TAG + "int", construct_int)
KorvelLoader.add_constructor(TAG + "float", construct_float)
KorvelLoader.add_constructor(TAG + "bool", construct_bool)

def step(keys):
    """A chain of one step `a` run by bash, with `keys` added to its mapping."""
    return "steps:\n  a: {type: bash, script: x, " + keys + "}\n"


# Chains that korvel refuses, each with the words of its refusal, and that a schema can refuse.
REFUSED = [
    ("root a list", "- build\n", "expected struct ChainHelper"),
    ("root a scalar", "just words\n", "expected struct ChainHelper"),
    ("name a list", "name: [a]\n", "name: invalid type: sequence"),
    ("timeout quoted", "timeout: '60'\n", 'timeout: invalid type: string "60", expected u64'),
    ("timeout negative", "timeout: -5\n", "invalid type: integer `-5`, expected u64"),
    ("timeout a fraction", "timeout: 1.5\n", "invalid type: floating point `1.5`, expected u64"),
    ("timeout null", "timeout: ~\n", "timeout: invalid type: unit value, expected u64"),
    ("steps a list", "steps: [a]\n", "steps: invalid type: sequence, expected a map"),
    ("step a scalar", "steps:\n  a: 5\n", "steps.a: invalid type: integer `5`, expected struct Step"),
    ("step without type", "steps:\n  a: {script: x}\n", "steps.a: missing field `type`"),
    ("step without script", "steps:\n  a: {type: bash}\n", "steps.a: missing field `script`"),
    ("script a mapping", "steps:\n  a: {type: bash, script: {x: 1}}\n", "steps.a.script: invalid type: map"),
    ("step timeout quoted", step("timeout: '9'"), "expected u64"),
    ("output without pattern", step("outputs: {o: {type: int}}"),
     "steps.a.outputs.o: missing field `pattern`"),
    ("output type unknown", step("outputs: {o: {pattern: (x), type: integer}}"),
     "unknown variant `integer`"),
    ("output type a number", step("outputs: {o: {pattern: (x), type: 5}}"),
     "unknown variant `5`"),
    ("output type a list", step("outputs: {o: {pattern: (x), type: [int]}}"),
     "expected a YAML tag"),
    ("input a scalar", step("inputs: {i: 5}"), "untagged enum Input"),
    ("input empty", step("inputs: {i: {}}"), "untagged enum Input"),
    ("input only a type", step("inputs: {i: {type: int}}"),
     "untagged enum Input"),
    ("input ref a number", step("inputs: {i: {ref: 5}}"), "untagged enum Input"),
    ("inline input type unknown", step("inputs: {i: {value: 1, type: num}}"),
     "untagged enum Input"),
    ("parameter without value", "parameters:\n  p: {type: int}\n", "parameters.p: missing field `value`"),
    ("parameter type unknown", "parameters:\n  p: {value: 1, type: integer}\n", "unknown variant `integer`"),
    ("parameter type null", "parameters:\n  p: {value: 1, type: ~}\n", "unknown variant `~`"),
    ("interpreter without command", "interpreters:\n  x: {extension: .x}\n", "missing field `command`"),
    ("interpreter without extension", "interpreters:\n  x: {command: x}\n", "missing field `extension`"),
    ("args a scalar", "interpreters:\n  x: {command: x, extension: .x, args: -w}\n",
     "interpreters.x.args: invalid type: string \"-w\", expected a sequence"),
    ("args holding a list", "interpreters:\n  x: {command: x, extension: .x, args: [[a]]}\n",
     "interpreters.x.args[0]: invalid type: sequence, expected a string"),
    ("result without ref", "results:\n  r: {}\n", "results.r: missing field `ref`"),
    ("input ref to nothing", "steps:\n  a: {type: bash, script: '{{ inputs.i }}', inputs: {i: {ref: params.p}}}\n",
     "Unresolved reference 'params.p' in step 'a'"),
    ("result ref to a parameter", "parameters:\n  p: {value: 1}\nresults:\n  r: {ref: parameters.p}\n",
     "Unresolved reference 'parameters.p' in chain result 'r'"),
]

# Keys korvel passes over in silence; the schema flags them on purpose.
IGNORED_BY_KORVEL = [
    ("misspelt steps", "stpes:\n  a: {type: bash, script: 'true'}\n"),
    ("misspelt timeout", "steps:\n  a: {type: bash, script: 'true', timout: 5}\n"),
    ("misspelt outputs", "steps:\n  a: {type: bash, script: 'true', output: {o: {pattern: (x)}}}\n"),
    ("type in a result", "steps:\n  a: {type: bash, script: echo x, outputs: {o: {pattern: (x)}}}\n"
     "results:\n  r: {ref: steps.a.outputs.o, type: int}\n"),
    ("value beside a ref", "parameters:\n  p: {value: one}\n"
     "steps:\n  a: {type: bash, script: 'echo {{ inputs.i }}', inputs: {i: {ref: parameters.p, value: 2}}}\n"),
    ("unknown interpreter key", "interpreters:\n  x: {command: x, extension: .x, arg: [-w]}\n"),
    ("merge key in a step", "steps:\n  a: {type: bash, script: 'true', <<: {timeout: 5}}\n"),
]

ROOT_KEYS = {"name", "timeout", "interpreters", "parameters", "steps", "results"}


def load(text):
    return yaml.load(text, Loader=KorvelLoader)


def validator(schema, fragment=None):
    resolver = jsonschema.RefResolver.from_schema(schema)
    return jsonschema.Draft7Validator(fragment if fragment is not None else schema, resolver=resolver)


def problems(check, document):
    return [f"{'/'.join(map(str, e.absolute_path))}: {e.message}" for e in check.iter_errors(document)]


def yaml_blocks(markdown_path):
    text = open(markdown_path, encoding="utf-8").read()
    blocks = re.findall(r"^( *)```yaml\n(.*?)^\1```", text, re.S | re.M)
    return [textwrap.dedent(block) for _, block in blocks]


def shown_chains(source_dir):
    """Every chain shown to users, with the name to report it by."""
    for pattern in ("examples/*.yaml", "docs/examples/*.yaml"):
        for path in sorted(glob.glob(os.path.join(source_dir, pattern))):
            yield os.path.relpath(path, source_dir), open(path, encoding="utf-8").read()
    for page in ("README.md", "docs/chain-format.md"):
        for index, block in enumerate(yaml_blocks(os.path.join(source_dir, page))):
            yield f"{page} YAML block {index + 1}", block


def check_shown_chains(schema, source_dir):
    step_keys = schema["definitions"]["step"]["properties"]
    failures, count = [], 0
    for name, text in shown_chains(source_dir):
        count += 1
        document = load(text)
        # A fragment of a step (its inputs or outputs) is checked against that key's schema.
        fragment = next(iter(document)) if isinstance(document, dict) and document else None
        if fragment in ROOT_KEYS or fragment not in step_keys:
            found = problems(validator(schema), document)
        else:
            found = problems(validator(schema, step_keys[fragment]), document[fragment])
        failures += [f"{name} does not validate: {p}" for p in found]
    if count < 10:
        failures.append(f"only {count} chains found to check: has a folder moved?")
    return failures


def run_korvel(korvel, text, workdir):
    path = os.path.join(workdir, "chain.yaml")
    with open(path, "w", encoding="utf-8") as chain:
        chain.write(text)
    environment = dict(os.environ, TMPDIR=workdir)
    return subprocess.run([korvel, path], capture_output=True, text=True, env=environment,
                          stdin=subprocess.DEVNULL, timeout=60)


def check_refusals(schema, korvel, workdir):
    failures = []
    for name, text, words in REFUSED:
        run = run_korvel(korvel, text, workdir)
        if run.returncode != 1 or words not in run.stderr:
            failures.append(f"{name}: korvel did not refuse it with '{words}': {run.stderr!r}")
        if not problems(validator(schema), load(text)):
            failures.append(f"{name}: the schema accepts a chain korvel refuses")
    for name, text in IGNORED_BY_KORVEL:
        run = run_korvel(korvel, text, workdir)
        if run.returncode != 0 or '"status": "ok"' not in run.stdout:
            failures.append(f"{name}: korvel did not run it: {run.stderr!r}")
        if not problems(validator(schema), load(text)):
            failures.append(f"{name}: the schema does not flag a key korvel ignores")
    return failures


def check_descriptions(node, where="#"):
    """Every key of every record has a description of one line."""
    failures = []
    if isinstance(node, dict):
        for key, value in node.get("properties", {}).items():
            description = value.get("description", "")
            if not description or "\n" in description:
                failures.append(f"{where}/properties/{key} needs a one-line description")
        for key, value in node.items():
            failures += check_descriptions(value, f"{where}/{key}")
    elif isinstance(node, list):
        for index, value in enumerate(node):
            failures += check_descriptions(value, f"{where}/{index}")
    return failures


def main():
    schema_path, korvel, source_dir = sys.argv[1:4]
    schema = json.load(open(schema_path, encoding="utf-8"))
    jsonschema.Draft7Validator.check_schema(schema)
    failures = check_descriptions(schema) + check_shown_chains(schema, source_dir)
    with tempfile.TemporaryDirectory() as workdir:
        failures += check_refusals(schema, korvel, workdir)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
