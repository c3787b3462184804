// Initialises, lists and calls the tools of one path of the loopback tool server over streamable
// HTTP with the bearer header, as Claude Code or Codex would, and prints what it saw as one JSON
// object. The address and token come in MCP_URL and MCP_TOKEN.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const transport = new StreamableHTTPClientTransport(new URL(process.env.MCP_URL), {
  requestInit: { headers: { Authorization: "Bearer " + process.env.MCP_TOKEN } },
});
const client = new Client({ name: "producer-check", version: "1.0.0" });
await client.connect(transport);
const listed = await client.listTools();
const echoed = await client.callTool({ name: "echo", arguments: { text: "hello" } });
const picture = await client.callTool({ name: "picture", arguments: {} });
await client.ping();
console.log(JSON.stringify({
  server: client.getServerVersion(),
  protocol: transport.protocolVersion ?? null,
  tools: listed.tools.map((t) => ({ name: t.name, schema: t.inputSchema })),
  echoed,
  picture,
}));
await client.close();
