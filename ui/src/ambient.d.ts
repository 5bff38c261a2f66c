// Names that exist only at run time: the icon data the build makes, and the desktop bridge
// that the window injects before the page's scripts run.

declare module 'virtual:mdi-icons' {
  const icons: import('@iconify/types').IconifyJSON;
  export default icons;
}

interface QuorvaleBridge {
  mode: 'desktop';
  invoke(command: string, args: object): Promise<unknown>;
  listen(event: string, handler: (message: { event: string; payload: unknown }) => void): () => void;
  emit(event: string, payload: unknown): Promise<void>;
  openFile(options: { defaultPath: string; extension: string }): Promise<string | null>;
  saveFile(options: { suggestedName: string; contents: string }): Promise<string | null>;
  documentDir(): Promise<string>;
  openUrl(url: string): Promise<null>;
}

interface Window {
  __QUORVALE__?: QuorvaleBridge;
}
