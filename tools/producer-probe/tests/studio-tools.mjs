// Lists the studio tools of a running "producer-probe tools" with the real MCP client, compiles
// every input schema with ajv and makes the calls given as a JSON list of [name, arguments] in the
// first argument; prints what it saw as one JSON object: the names, each schema's compile
// problem (null when it compiled), the whole listing and the calls' results.
// The address and token come in MCP_URL and MCP_TOKEN.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import Ajv from "ajv";

const transport = new StreamableHTTPClientTransport(new URL(process.env.MCP_URL), {
  requestInit: { headers: { Authorization: "Bearer " + process.env.MCP_TOKEN } },
});
const client = new Client({ name: "studio-tools-check", version: "1.0.0" });
await client.connect(transport);
const listed = await client.listTools();
const ajv = new Ajv({ strict: true });
const schemas = listed.tools.map((t) => {
  try {
    ajv.compile(t.inputSchema);
    return null;
  } catch (e) {
    return t.name + ": " + e.message;
  }
});
const calls = [];
for (const [name, args] of JSON.parse(process.argv[2] ?? "[]")) {
  calls.push(await client.callTool({ name, arguments: args }));
}
console.log(JSON.stringify({ tools: listed.tools.map((t) => t.name), schemas, listing: listed.tools, calls }));
await client.close();
