"""A minimal MCP client over a child's standard streams, as an agent program uses the engine's bridge."""
import json
import subprocess


class Mcp:
    def __init__(self, command):
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.next_id = 0
        self.ask("initialize", {"protocolVersion": "2025-06-18", "capabilities": {}, "clientInfo": {"name": "fake"}})
        self.write({"jsonrpc": "2.0", "method": "notifications/initialized"})
        tools = self.ask("tools/list", {})
        self.tools = [t["name"] for t in tools["tools"]]

    def write(self, obj):
        self.proc.stdin.write((json.dumps(obj) + "\n").encode())
        self.proc.stdin.flush()

    def ask(self, method, params):
        self.next_id += 1
        self.write({"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params})
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("the bridge closed")
            msg = json.loads(line)
            if msg.get("id") == self.next_id:
                if "error" in msg:
                    raise RuntimeError(json.dumps(msg["error"]))
                return msg["result"]

    def call(self, name, arguments):
        result = self.ask("tools/call", {"name": name, "arguments": arguments})
        return "".join(c.get("text", "") for c in result.get("content", [])) + (" [error]" if result.get("isError") else "")

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(10)
