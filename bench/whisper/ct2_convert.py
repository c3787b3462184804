#!/usr/bin/env python3
"""Makes a CTranslate2 Whisper model from a Hugging Face openai/whisper-* folder, without PyTorch.

    ct2_convert.py HF_FOLDER OUT_FOLDER

CTranslate2's own Transformers converter does the work (its Whisper loader: the same layers, fused
attention, alignment heads, suppressed tokens and vocabulary as `ct2-transformers-converter`), but
it is handed the safetensors weights as numpy arrays in place of a PyTorch model, so that the
benchmark needs neither torch nor its CUDA libraries. The weights are kept as float16, as the
published faster-whisper models are; the benchmark picks int8 when it loads them. The tokenizer and
the feature extractor's settings are copied beside the model, as faster-whisper reads them.
"""

import json
import os
import shutil
import sys
from types import SimpleNamespace

from ctranslate2.converters import transformers as ct2_transformers
from ctranslate2.converters.converter import Converter
from safetensors import safe_open
import transformers

# The converter's module imports transformers together with torch, and so leaves it out here.
ct2_transformers.transformers = transformers


def module_tree(weights):
    """The dotted names of a state dict as attributes: model.encoder.layers[0].fc1.weight."""
    root = {}
    for name, array in weights.items():
        node = root
        *path, leaf = name.split(".")
        for part in path:
            node = node.setdefault(part, {})
        node[leaf] = array

    def build(node):
        if all(key.isdigit() for key in node):
            return [build(node[str(i)]) for i in range(len(node))]
        return SimpleNamespace(**{key: build(value) if isinstance(value, dict) else value
                                  for key, value in node.items()})
    return build(root)


class NumpyWhisperConverter(Converter):
    def __init__(self, folder):
        self.folder = folder

    def _load(self):
        config = transformers.AutoConfig.from_pretrained(self.folder)
        with safe_open(os.path.join(self.folder, "model.safetensors"), "np") as file:
            weights = {name: file.get_tensor(name) for name in file.keys()}
        model = module_tree(weights)
        model.config = config
        model.generation_config = transformers.GenerationConfig.from_pretrained(self.folder)
        model.name_or_path = self.folder
        if not hasattr(model, "proj_out"):  # tied to the decoder's token embedding
            model.proj_out = SimpleNamespace(weight=model.model.decoder.embed_tokens.weight, bias=None)
        for part in (model.model.encoder, model.model.decoder):
            part.config = config
        tokenizer = transformers.AutoTokenizer.from_pretrained(self.folder)
        return ct2_transformers.WhisperLoader()(model, tokenizer)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    folder, out = sys.argv[1:]
    NumpyWhisperConverter(folder).convert(out, quantization="float16", force=True)
    for name in ("tokenizer.json", "preprocessor_config.json"):
        shutil.copy(os.path.join(folder, name), out)
    print(json.dumps({"model": out}))


if __name__ == "__main__":
    main()
